#pragma once

#include <QCoro/QCoroTask>
#include <QDir>

namespace kelmora {

// Reads every table under "assets/prompts/" from the bundle (the app passes ":/") and checks them
// against the tutor catalogue and the UI languages on a worker thread, and installs them for the
// process: promptTables() gives them from the call on, waiting out the rest of the load when it
// comes early. Needs the shared English texts (the catalogue). A missing or unreadable file is a
// FileError, a missing row or bad content a FormatError naming file and row; the earlier tables
// then stay.
QCoro::Task<void> loadPromptTables(QDir bundle);

} // namespace kelmora
