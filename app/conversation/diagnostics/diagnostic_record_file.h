#pragma once

#include "base/json.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// Replaces the file whole with the encoded record, on a worker thread.
QCoro::Task<void> replaceWithRecord(QString path, json::Json record);

} // namespace kelmora
