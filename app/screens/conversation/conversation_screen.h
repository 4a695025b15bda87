#pragma once

#include "app/screens/conversation/conversation_screen_layout_props.h"

#include <QPointer>
#include <QWidget>

namespace kelmora {

namespace ui {
class UiEnvironment;
}
class ConversationSurface;
class DictationSettingsPanel;
class ProductWorkArea;

// The conversation screen's view: the surface on the conversation's work area, inside the
// daily-usage scope (blocked while today's limit is reached), and, while dictation is not set
// up, the settings panel over all of it. It keeps no state: props in, actions out.
class ConversationScreen : public QWidget {
    Q_OBJECT

public:
    explicit ConversationScreen(const ConversationScreenLayoutProps& props, ConversationScreenLayoutActions actions,
                                QWidget* parent = nullptr);

    void apply(const ConversationScreenLayoutProps& props);
    void setActions(ConversationScreenLayoutActions actions);

    ProductWorkArea* workArea() const noexcept { return area_; }
    ConversationSurface* surface() const noexcept { return surface_; }
    // Absent while dictation is set up.
    DictationSettingsPanel* dictationPanel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPanel();

    ConversationScreenLayoutProps props_;
    ConversationScreenLayoutActions actions_;
    ProductWorkArea* area_;
    QWidget* stack_;
    ui::UiEnvironment* usageScope_;
    ConversationSurface* surface_;
    QPointer<DictationSettingsPanel> panel_;
};

} // namespace kelmora
