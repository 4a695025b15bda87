#pragma once

#include "app/core/model/tutor.h"

#include <QList>
#include <QStringView>

namespace kelmora {

// The twelve tutors in their fixed order. Built on first use from the shared English texts
// (which hold the greetings) and kept for the life of the process; before the texts are loaded
// it fails with their StateError and the next call tries again.
const QList<Tutor>& tutorCatalog();

// The catalogue's tutor with that id, or nullptr. Ids read from stored data are only keys:
// anything that needs a tutor's texts, assets or voice goes through this first.
const Tutor* findCatalogTutor(QStringView id);

} // namespace kelmora
