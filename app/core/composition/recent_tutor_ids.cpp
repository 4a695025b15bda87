/*
 * Walks the stored conversations backwards, keeping the ids that have turns and a catalogue tutor.
 */
#include "app/core/composition/recent_tutor_ids.h"

#include "app/core/state/application_state.h"
#include "app/texts/tutor_catalog.h"

namespace kelmora {

QStringList recentTutorIds(const ApplicationState& state)
{
    QStringList ids;
    const OrderedMap<TurnList>& conversations = state.conversations();
    for (auto entry = conversations.end(); entry != conversations.begin();) {
        // end() lies past the last entry, so step back before reading.
        --entry;
        if (!entry->second.isEmpty() && findCatalogTutor(entry->first))
            ids.append(entry->first);
    }
    return ids;
}

} // namespace kelmora
