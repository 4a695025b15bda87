/*
 * Checks that a tutor text is translated through the language model into the learner's language,
 * that the usage reaches the collector in the caller's context, and that a blank translation
 * becomes an error. Answers are queued first, then translate() runs and the recorded requests are
 * read.
 */
#include "app/conversation/session/language_model_translation_service.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// The service over the real client and operations, against the loopback stand-in.
class LanguageModelTranslationServiceTest : public ModelOperationsTest {
protected:
    // The language is read through a function on each use, not copied at construction, so a test
    // can change learnerLanguage afterwards. It must hold a value by then, as it is dereferenced.
    LanguageModelTranslationService translation{{operations, [this] { return *learnerLanguage; }}};
};

TEST_F(LanguageModelTranslationServiceTest, theTagFollowsTheLearnersCurrentLanguage)
{
    const std::pair<Locale, QString> cases[] = {
        {Locale(u"pl"_s), u"pl"_s},
        {Locale::withCountry(u"pt"_s, u"PT"_s), u"pt_PT"_s},
        {Locale::withScript(u"zh"_s, u"Hant"_s), u"zh_Hant"_s},
    };
    for (const auto& [locale, tag] : cases) {
        learnerLanguage = locale;
        EXPECT_EQ(translation.languageTag(), tag);
    }
}

TEST_F(LanguageModelTranslationServiceTest, aTranslationComesBackWithItsUsageInTheCallersCollector)
{
    answerAll({answer(uR"({"translation":" Cześć! "})"_s)});
    const auto collector = std::make_shared<ModelUsageCollector>();
    const LlmCallContext context = LlmCallContext{}.withUsageCollector(collector);

    // The spaces around the text are kept: a translation is checked for being blank but is not
    // trimmed.
    EXPECT_EQ(settle(translation.translate(u"Hello!"_s, context)), u" Cześć! "_s);
    EXPECT_EQ(collector->usage().cacheMissTokens, 100);
    EXPECT_EQ(collector->usage().completionTokens, 20);
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(systemMessages().front().contains(u"Polish"_s));
}

TEST_F(LanguageModelTranslationServiceTest, aBlankTranslationIsRefusedNotShown)
{
    // One answer for each pass of the loop, in the same order. The \n stands in a raw string, so
    // it is a JSON escape that decodes to the line break expected below.
    answerAll({answer(uR"({"translation":""})"_s), answer(uR"({"translation":" \n "})"_s)});
    for (const QString& blank : {u""_s, u" \n "_s}) {
        const auto error = failureOfSettled(translation.translate(u"Hello!"_s, {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), u"invalid_tutor_translation"_s);
        // The refused text is kept unchanged in the failure, so an empty answer and one of white
        // space can still be told apart.
        EXPECT_EQ(error->failure().candidateContent, blank);
        EXPECT_EQ(error->failure().languageModel, defaultLanguageModelId);
    }
}

} // namespace
} // namespace kelmora::test
