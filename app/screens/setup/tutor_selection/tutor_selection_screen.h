#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/tutor.h"
#include "app/screens/setup/tutor_selection/tutor_grid_geometry.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace kelmora {

namespace ui {
class TextView;
}
class EntryProductArea;
class TutorCard;

struct TutorSelectionProps {
    QList<Tutor> tutors{};
    // Most recent first.
    QStringList recentTutorIds{};
    std::optional<EnglishDialect> dialect{};
    std::function<void(EnglishDialect)> onVariantChange{};
    std::function<void(const Tutor&)> onSelect{};
    std::function<void()> onBack{};
};

// The whole catalogue as a grid of equally high cards under a heading, the last used tutor
// first; the dialect pill in the header and a way back to the welcome screen.
class TutorSelectionScreen : public QWidget {
    Q_OBJECT

public:
    explicit TutorSelectionScreen(const TutorSelectionProps& props, QWidget* parent = nullptr);

    EntryProductArea* area() const noexcept { return area_; }
    QScrollArea* scrollArea() const noexcept { return scroll_; }
    const QList<TutorCard*>& cards() const noexcept { return cards_; }
    const TutorGridGeometry& geometry() const noexcept { return geometry_; }
    double cellHeight() const noexcept { return cellHeight_; }
    ui::TextView* heading() const noexcept { return heading_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCards();
    void refreshTexts();
    void relayout();

    TutorSelectionProps props_;
    EntryProductArea* area_;
    QScrollArea* scroll_;
    QWidget* content_;
    ui::TextView* heading_;
    ui::TextView* subtitle_;
    QList<TutorCard*> cards_;
    TutorGridGeometry geometry_;
    double cellHeight_ = 0;
    int descriptionLines_ = 3;
    int styleLines_ = 1;
};

} // namespace kelmora
