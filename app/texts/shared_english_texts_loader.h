#pragma once

#include <QCoro/QCoroTask>
#include <QDir>

namespace kelmora {

// Reads "assets/texts/shared_english_texts.arb" from the bundle (the app passes the root of its
// resources, ":/"), parses it and installs the texts for the process. Every read or parse
// error reaches the caller: a FileError for a missing or unreadable asset, a FormatError for
// bad content.
QCoro::Task<void> loadSharedEnglishTexts(QDir bundle);

} // namespace kelmora
