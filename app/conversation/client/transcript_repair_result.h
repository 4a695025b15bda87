/*
 * Holds the values that describe how a transcript repair or paragraph split ended: its status, how
 * far the text was changed and which completion call was behind it. Each enum has an EnumNames
 * specialisation that gives its enumerators their text names.
 */
#pragma once

#include "app/conversation/guards/transcript_repair_filter.h"
#include "base/enum_names.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelmora {

enum class TranscriptRepairStatus { applied, fallbackRaw };
enum class TranscriptRepairDifferenceClass { none, formattingOnly, wordSequenceChanged, processingFailed };
enum class ParagraphSplitStatus { applied, unchanged, failed };

// The names stand in the order of the enumerators, so a new enumerator needs its name at the same
// position and a larger array size.
template<>
struct EnumNames<TranscriptRepairStatus> {
    static constexpr std::string_view type = "TranscriptRepairStatus";
    static constexpr std::array<std::string_view, 2> members{"applied", "fallbackRaw"};
};
template<>
struct EnumNames<TranscriptRepairDifferenceClass> {
    static constexpr std::string_view type = "TranscriptRepairDifferenceClass";
    // A list shorter than the array size still compiles and leaves empty names at the end; a
    // longer one does not compile.
    static constexpr std::array<std::string_view, 4> members{"none", "formattingOnly", "wordSequenceChanged",
                                                             "processingFailed"};
};
template<>
struct EnumNames<ParagraphSplitStatus> {
    static constexpr std::string_view type = "ParagraphSplitStatus";
    static constexpr std::array<std::string_view, 3> members{"applied", "unchanged", "failed"};
};

// Which completion call a transcript repair or paragraph split result came from.
struct TranscriptRepairProviderTrace {
    QString stage{};
    std::optional<QString> requestId{};
    std::optional<int> gatewayStatus{};
    std::optional<QString> rawProviderResponse{};
};

// What a transcript repair gives the composer, and how it got there.
struct TranscriptRepairResult {
    QString displayTranscript{};
    TranscriptRepairDifferenceClass differenceClass = TranscriptRepairDifferenceClass::none;
    // A default-constructed result reads as applied with no difference, so a fallback has to set
    // its status explicitly.
    TranscriptRepairStatus status = TranscriptRepairStatus::applied;
    std::optional<QString> errorCode{};
    std::optional<TranscriptRepairProviderTrace> providerTrace{};
    QList<TranscriptRepairReversion> filterReverts{};
};

} // namespace kelmora
