#pragma once

#include <QCoro/QCoroTask>
#include <QDir>

namespace kelmora {

// Reads every table under "assets/prompts/" from the bundle (the app passes ":/"), checks them
// against the tutor catalogue and the UI languages and installs them for the process. Needs the
// shared English texts (the catalogue). A missing or unreadable file is a FileError, a missing
// row or bad content a FormatError naming file and row.
QCoro::Task<void> loadPromptTables(QDir bundle);

} // namespace kelmora
