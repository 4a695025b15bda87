#pragma once

#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/core/model/domain_enumerations.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}

struct TopHeaderProps {
    // Absent: no back button.
    std::function<void()> back{};
    std::optional<EnglishDialect> dialect{};
    std::function<void(EnglishDialect)> dialectSelected{};
    // The pills show only with a dialect as well.
    bool showHeaderPills = false;
};

// The header of the entry, wizard and gate screens: the back button at the left, the wordmark
// "KELMORA" centred on the full width whatever the back button, and, when asked and a dialect is
// given, the header pills below; a hairline under it all. Rebuilding with the pills gone drops
// their open flags.
class TopHeader : public QWidget {
    Q_OBJECT

public:
    explicit TopHeader(const TopHeaderProps& props = {}, QWidget* parent = nullptr);

    void apply(const TopHeaderProps& props);
    const TopHeaderProps& props() const noexcept { return props_; }
    // Absent without a back action.
    BackButton* backButton() const noexcept { return back_; }
    ui::TextView* wordmark() const noexcept { return wordmark_; }
    // Absent unless the pills show.
    EntryHeaderPills* pills() const noexcept { return pills_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr QMargins padding{24, 14, 24, 14};
    static constexpr int pillsGap = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowHeight() const;
    void placeContent();

    TopHeaderProps props_;
    QPointer<BackButton> back_;
    ui::TextView* wordmark_;
    QPointer<EntryHeaderPills> pills_;
};

} // namespace kelmora
