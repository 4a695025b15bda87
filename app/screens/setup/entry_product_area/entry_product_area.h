#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora {

class ProductWorkArea;
class TopHeader;

// The stage of the entry flow a screen belongs to; carried, never shown.
enum class EntryHeaderProgress { welcome, tutorSelection, wizard };

struct EntryProductAreaProps {
    // Absent: wide exactly when `wide` is set.
    std::optional<double> wideThreshold{};
    bool wide = false;
    EntryHeaderProgress progress = EntryHeaderProgress::welcome;
    std::function<void()> onBack{};
    std::optional<EnglishDialect> dialect{};
    std::function<void(EnglishDialect)> onDialectSelected{};
    bool showHeaderPills = false;
    // Pixels of paper above the frame. A page given any stands on paper all round its work
    // surface, not on the window's porcelain.
    int paperAbove = 0;
};

// Whether the area is wide for the surface width its space gives.
bool entryAreaIsWide(const EntryProductAreaProps& props, double surfaceWidth);

// The frame of every entry and wizard screen: the top header above the screen's content on a
// product work area. A wide area lets the content use the whole surface and holds the header to
// 1180 at the top centre. The frame may stand lower on a paper page (`paperAbove`).
class EntryProductArea : public QWidget {
    Q_OBJECT

public:
    explicit EntryProductArea(const EntryProductAreaProps& props, QWidget* parent = nullptr);

    void apply(const EntryProductAreaProps& props);
    // The area takes the content over.
    void setChild(QWidget* child);
    const EntryProductAreaProps& props() const noexcept { return props_; }
    bool isWide() const noexcept { return wide_; }
    TopHeader* header() const noexcept { return header_; }
    ProductWorkArea* workArea() const noexcept { return workArea_; }
    QWidget* child() const noexcept { return child_; }

    static constexpr double maximumHeaderWidth = 1180;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    // Where the work area stands: below the paper, if any.
    QRect frameRect() const;

    EntryProductAreaProps props_;
    bool wide_ = false;
    ProductWorkArea* workArea_;
    QWidget* column_;
    TopHeader* header_;
    QPointer<QWidget> child_;
};

} // namespace kelmora
