#pragma once

#include <QImage>

#include <optional>

namespace kelmora::test {

// The rows in which a drawing stands, for measuring where text and glyphs sit in a picture.
struct InkRows {
    int first = 0;
    int last = 0;
    double middle() const { return (first + last + 1) / 2.0; }
};

// The rows of the picture's columns [left, right) that carry ink: a pixel at least half as dark
// as the darkest there, against the lightest there. Absent when the columns are one colour.
std::optional<InkRows> inkRowsIn(const QImage& picture, int left, int right);

// The first column from `from` on that carries ink in the same sense over the whole picture.
std::optional<int> firstInkColumn(const QImage& picture, int from);

} // namespace kelmora::test
