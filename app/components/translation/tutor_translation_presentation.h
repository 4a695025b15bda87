#pragma once

#include "app/components/foundation/constrained_box.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kelmora {

class TutorTranslationCard;
class TutorTranslationLoadingCard;

// How wide the view below the source is.
enum class TranslationBelowWidth {
    // `fixedWidth`.
    fixed,
    // The column's width after the indent: the tutor content width of the history.
    columnRest,
    // The measured width of the source's box, less the indent; the view's own width until the
    // box has been laid out.
    source,
};

struct TutorTranslationPresentationProps {
    // Stem of the ids below: "<id>-card", "<id>-loading", "<id>-paragraph-<n>".
    QString translationId{};
    // The translation's paragraphs.
    std::optional<QStringList> translation{};
    bool loading = false;
    bool stretch = false;
    int indent = 0;
    TranslationBelowWidth belowWidth = TranslationBelowWidth::source;
    double fixedWidth = 0;
};

// A tutor text (the source) and under it, 10 below and `indent` in: the translation card when a
// translation exists, else the loading card while loading, else the fallback (if any).
class TutorTranslationPresentation : public QWidget {
    Q_OBJECT

public:
    // Takes the source over; `measured` is the source's box that TranslationBelowWidth::source
    // follows through its resize events.
    TutorTranslationPresentation(QWidget* source, QWidget* measured, QWidget* parent = nullptr);

    // The fallback (taken over, kept while the caller passes it again; null drops the shown one
    // from view) is shown only without a translation and without loading.
    void apply(const TutorTranslationPresentationProps& props, QWidget* fallback);

    QWidget* source() const noexcept { return source_; }
    // The view below, null when there is none.
    QWidget* below() const;
    TutorTranslationCard* card() const noexcept { return card_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int sourceWidth(int width) const;
    int belowWidthFor(int width) const;
    void place();

    QWidget* source_;
    QPointer<QWidget> measured_;
    std::optional<int> measuredWidth_{};
    TutorTranslationPresentationProps props_{};
    TutorTranslationCard* card_ = nullptr;
    TutorTranslationLoadingCard* loading_ = nullptr;
    QPointer<QWidget> fallback_{};
};

// The tutor column of the profile set-up: min(0.7 x width, 748), at the left.
ui::ChildWidthRule tutorMessageLayoutRule();

} // namespace kelmora
