#pragma once

#include "app/components/foundation/kelmora_accessible.h"
#include "app/components/foundation/text_layout.h"
#include "base/locale.h"

#include <QWidget>

#include <optional>

namespace kelmora::ui {

// The system's text view: plain text or styled spans, never markup. Under a Korean locale it
// joins Hangul runs (keep-all line breaking) while accessibility reads the text as given.
class TextView : public QWidget, public AccessibleTextSource {
    Q_OBJECT

public:
    explicit TextView(QWidget* parent = nullptr);
    TextView(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setSpan(const TextSpan& span);
    void setTextStyle(const TextStyle& style);
    void setOptions(const TextLayoutOptions& options);
    // The locale of this text; without one, the locale in effect at the widget.
    void setLocale(std::optional<Locale> locale);
    void setSemanticsLabel(std::optional<QString> label);

    // The text as given (unjoined), and as shown.
    QString plainText() const;
    QString shownText() const;
    const TextStyle& textStyle() const noexcept { return style_; }
    const TextLayoutOptions& options() const noexcept { return options_; }
    QString accessibleText() const override;

    // Held narrower than its line by a maximum width, the text is measured at that width, so
    // its height is that of the lines it shows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool isKorean() const;
    void contentChanged();
    TextLayoutEngine& engineFor(double width) const;

    TextSpan given_;
    TextSpan shown_;
    TextStyle style_;
    TextLayoutOptions options_;
    std::optional<Locale> locale_{};
    std::optional<QString> semanticsLabel_{};
    mutable std::unique_ptr<TextLayoutEngine> engine_;
    mutable double engineWidth_ = -1;
    // Layouts ask often; the text changes rarely.
    mutable std::optional<QSize> naturalSize_{};
    // Layouts ask at a few widths in turn (the row's, its natural one): a few answers are kept.
    mutable QList<std::pair<int, int>> heightsForWidths_{};
};

} // namespace kelmora::ui
