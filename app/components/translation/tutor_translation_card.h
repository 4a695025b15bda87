#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class ConversationBubbleText;
class FoldToggleRow;
class CardFrame;

// The globe and "Translation to <language>" in translation green.
class TranslationTitle : public QWidget {
    Q_OBJECT

public:
    explicit TranslationTitle(QWidget* parent = nullptr);
    ui::TextView* heading() const noexcept { return heading_; }

private:
    ui::TextView* heading_;
};

// The green card under a tutor text with its translation: "<id>-card", the toggle
// "<id>-toggle" and, while open, "<id>-detail" with the paragraphs "<id>-paragraph-<n>".
// It opens when created; folding lives as long as the card.
class TutorTranslationCard : public QWidget {
    Q_OBJECT

public:
    TutorTranslationCard(const QString& translationId, const QStringList& translation, QWidget* parent = nullptr);
    void apply(const QString& translationId, const QStringList& translation);
    bool isOpen() const noexcept { return open_; }
    FoldToggleRow* toggle() const noexcept { return toggle_; }
    QWidget* detail() const noexcept { return detail_; }
    ConversationBubbleText* text() const noexcept { return text_; }

private:
    void flip();

    bool open_ = true;
    QString translationId_{};
    CardFrame* frame_;
    FoldToggleRow* toggle_;
    QWidget* detail_;
    ConversationBubbleText* text_;
};

// "Translating…" on the green card while a translation is under way: "<id>-loading".
class TutorTranslationLoadingCard : public QWidget {
    Q_OBJECT

public:
    explicit TutorTranslationLoadingCard(const QString& translationId, QWidget* parent = nullptr);
};

} // namespace kelmora
