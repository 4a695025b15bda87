#pragma once

#include "app/screens/conversation/history/dialect_flag_pictures.h"

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class FoldToggleRow;
class ReplayButton;

struct DialectNoteProps {
    // Empty for a turn's first difference, else "-<position>".
    QString idSuffix{};
    QString americanForm{};
    QString britishForm{};
    QString title{};
    QString meaningSentence{};
    std::function<void()> onReplay{};
    // The pictures the notes of one history share; a note without them draws its own.
    DialectFlagPictures* flagPictures = nullptr;
};

// One American/British difference under a tutor reply: both forms with their flags, the
// meaning and Listen, on a foldable green note. It opens when created.
class DialectNote : public QWidget {
    Q_OBJECT

public:
    explicit DialectNote(const DialectNoteProps& props, QWidget* parent = nullptr);
    void apply(const DialectNoteProps& props);
    bool isOpen() const noexcept { return open_; }
    FoldToggleRow* toggle() const noexcept { return toggle_; }
    ui::TextView* forms() const noexcept { return forms_; }

private:
    void flip();
    void refreshToggle();

    DialectNoteProps props_{};
    bool open_ = true;
    QWidget* glyph_;
    ui::TextView* title_;
    FoldToggleRow* toggle_;
    QWidget* detail_;
    ui::TextView* forms_;
    ui::TextView* explanation_;
    ReplayButton* replay_;
    // The flags as pictures: shaping a colour emoji loads its bitmap, at every measure of the text.
    DialectFlagPictures::Flags flags_{};
};

} // namespace kelmora
