#pragma once

#include <QString>

class QObject;

namespace kelmora {

// The key of the learner language in effect for a place in the interface (the nearest
// localisation scope's locale): "pl", "pt_PT", "zh_Hant". A place outside every scope is a
// state error.
QString learnerLanguageTag(const QObject* context);

} // namespace kelmora
