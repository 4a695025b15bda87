#pragma once

class QWidget;

namespace kelmora {

// The most lines any catalogue tutor's perspective takes at that width in the language at the
// context (Korean kept whole), at least 3.
int tutorDescriptionLines(const QWidget* context, double width);
// The same for the style labels, inside their tag (width - 22), at least 1.
int tutorStyleLabelLines(const QWidget* context, double width);

} // namespace kelmora
