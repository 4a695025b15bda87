#pragma once

#include "app/core/model/tutor.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace kelmora {

namespace ui {
class TextView;
}
class TutorAvatar;

struct TutorIdentityProps {
    Tutor tutor{};
    QString blockKey{};
    QString avatarId{};
    QString nameId{};
    QString metaId{};
    std::optional<QString> metaSemanticId{};
    // The style (2 lines) instead of the perspective (4 lines).
    bool showStyle = false;
    // One line of either, where a short window needs the height for the history.
    bool oneLineDescription = false;
};

// The band at the top of the conversation and profile screens: a 42-unit portrait, the tutor's
// name and a short description (or a given meta view), and an optional trailing row. At least
// 75 high, 48 at the sides, a hairline along its bottom. In a phone's width the sides are 16, and
// a trailing row that would leave the name less than its room goes below, across the width.
class TutorIdentityBlock : public QWidget {
    Q_OBJECT

public:
    explicit TutorIdentityBlock(const TutorIdentityProps& props, QWidget* parent = nullptr);

    void apply(const TutorIdentityProps& props);
    // Replaces the description line (the block takes it over); nullptr brings it back.
    void setMeta(QWidget* meta);
    // At the right end, 12 after the text column; nullptr removes it.
    void setTrailing(QWidget* trailing);

    ui::TextView* name() const noexcept { return name_; }
    bool trailingBelow() const noexcept { return trailingBelow_; }
    ui::TextView* description() const noexcept { return description_; }
    QWidget* textColumn() const noexcept { return column_; }

    // The name keeps at least this much beside a trailing row.
    static constexpr int nameRoom = 160;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void markMeta();
    void arrange();

    TutorIdentityProps props_;
    TutorAvatar* avatar_;
    QWidget* avatarElement_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QVBoxLayout* outer_;
    QHBoxLayout* row_;
    ui::TextView* name_;
    ui::TextView* description_;
    QPointer<QWidget> meta_;
    QPointer<QWidget> trailing_;
    bool trailingBelow_ = false;
    bool narrow_ = false;
};

} // namespace kelmora
