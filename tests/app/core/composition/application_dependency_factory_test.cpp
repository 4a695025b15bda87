/*
 * Builds the application's object graph on a fake host, a loopback tutoring service and a
 * temporary support folder, then checks what is visible from outside: files, requests and answers
 * on the host's channels. compose() passes the fixture's messenger, reporter and clock to the
 * factory, which each test holds as a local and so destroys before them. Composing leaves the
 * store unloaded, so a test that needs its data loads it first. Reports and diagnostic records can
 * arrive after the call that caused them, which is why the tests wait for them.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/operations/tutoring_service_operations.h"
#include "app/conversation/session/conversation_service.h"
#include "app/core/composition/application_dependency_factory.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/learner_language/learner_language_source.h"
#include "app/profile/profile_service.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/tutor_catalog.h"
#include "base/errors.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/system_voice_lists.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelList;
using engine::ChannelMap;

// The fake host gives this as the device's hash, and the tests expect the same text in the
// X-KL-Device header of telemetry and completion requests.
const QString deviceHash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString telemetry = QString::fromLatin1(LoopbackTutoringService::telemetryPath);
const QString completion = QString::fromLatin1(LoopbackTutoringService::completionPath);

// A file that is missing or cannot be opened reads as empty bytes, so a comparison cannot tell it
// from an empty file.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The composition on a fake host, a loopback tutoring service and a support folder of its own.
class ApplicationDependencyFactoryTest : public ::testing::Test {
protected:
    ApplicationDependencyFactoryTest()
    {
        // The host's answers and the telemetry route are in place before a test can compose. The
        // 204 has no body, so an error report is accepted without anything to decode.
        host.answer(QString(channels::app_version::channel), QString(channels::app_version::appVersion), "1.0.0+1");
        host.answer(QString(channels::device_identifier::channel),
                    QString(channels::device_identifier::deviceIdentifierHash), deviceHash);
        service.route(telemetry, {LoopbackResponse{204, {}, {}}});
    }

    std::unique_ptr<ApplicationDependencyFactory> compose(PersistentDataMode mode = PersistentDataMode::defaultData)
    {
        // Runs the creating coroutine to its end, so an exception thrown while composing comes out
        // of this call. The designated initialisers have to keep the order in which the fields are
        // declared.
        return runCoroutine(ApplicationDependencyFactory::createForHost({.messenger = &messenger,
                                                                         .persistentDataMode = mode,
                                                                         .supportFolder = folder(),
                                                                         .serviceBaseUrl = service.baseUrl(),
                                                                         .reporter = &reporter,
                                                                         .clock = clock}));
    }

    // This gives the path and creates nothing, so a test can still check that the folder does not
    // exist after composing.
    QString folder() const { return support.dataHome() + QStringLiteral("/Kelmora"); }
    QString file(const QString& name) const { return support.kelmoraFile(name); }

    // A data file that remembers `mark` as its return screen.
    void writeDataFile(const QString& name, const QString& mark)
    {
        // The store is loaded before it is changed, and it is gone when the method returns, so the
        // store composed afterwards is the one working on the file. The tests compare the bytes
        // right after this call and rely on the save having finished.
        std::unique_ptr<ApplicationStateStore> store = ApplicationStateStore::fromFile(file(name), false);
        runCoroutine(store->load());
        runCoroutine(store->saveReturnScreenId(mark));
    }

    TemporaryAppSupport support;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    engine::Messenger messenger;
    // The host is built on the messenger, so it must be declared after it; members are destroyed
    // in reverse order, which takes the host away first.
    FakeHost host{messenger};
    LoopbackTutoringService service;
    ProductErrorReporter reporter;
};

TEST_F(ApplicationDependencyFactoryTest, TheModeChoosesTheOneDataFileReadAndWritten)
{
    // readMark is the return screen expected after loading, with no value when the mode must not
    // take over what the file holds. The two file names say which file the later save changes and
    // which keeps its bytes.
    struct Case {
        const char* name;
        PersistentDataMode mode;
        std::optional<QString> readMark;
        QString writtenFile;
        QString untouchedFile;
    };
    const QString data = ApplicationDependencyFactory::dataFileName;
    const QString personal = ApplicationDependencyFactory::personalDataFileName;
    // The clean mode writes to the same file as the default mode but starts without its content:
    // the file holds "conversation/default", yet the loaded return screen is empty.
    const QList<Case> cases{
        {"default", PersistentDataMode::defaultData, QStringLiteral("conversation/default"), data, personal},
        {"personal", PersistentDataMode::personal, QStringLiteral("conversation/personal"), personal, data},
        {"clean", PersistentDataMode::clean, std::nullopt, data, personal},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both files get their own mark in every round, so the value read shows which file was
        // used even though an earlier round has already saved into one of them.
        writeDataFile(data, QStringLiteral("conversation/default"));
        writeDataFile(personal, QStringLiteral("conversation/personal"));
        // The bytes are taken after the marks are written and before composing, so a difference
        // found later comes from the composed store.
        const QByteArray writtenBefore = contentsOf(file(test.writtenFile));
        const QByteArray untouchedBefore = contentsOf(file(test.untouchedFile));

        std::unique_ptr<ApplicationDependencyFactory> factory = compose(test.mode);
        ApplicationStateStore& store = factory->store();
        runCoroutine(store.load());
        ASSERT_TRUE(store.data());
        EXPECT_EQ(store.data()->returnScreenId(), test.readMark);
        runCoroutine(store.saveUiLanguageScreenPassed());

        EXPECT_NE(contentsOf(file(test.writtenFile)), writtenBefore);
        EXPECT_EQ(contentsOf(file(test.untouchedFile)), untouchedBefore);
    }
}

TEST_F(ApplicationDependencyFactoryTest, NothingIsTouchedOnDiskWhileComposing)
{
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    // Composing creates neither the support folder nor any data in memory; both wait until the
    // store is used.
    EXPECT_FALSE(QDir(support.dataHome()).exists(QStringLiteral("Kelmora")));
    EXPECT_FALSE(factory->store().data());
}

TEST_F(ApplicationDependencyFactoryTest, TheHostsSpeechCallsAreAnsweredWhileTheCompositionLives)
{
    const QString speech = QString(channels::speech_synthesis::channel);
    // Calls the library as the host would. The preview id matches no preview, and the call still
    // succeeds while the composition lives, so success shows that a handler is registered and not
    // that a preview was found.
    const auto finished = [&] {
        return runCoroutine(host.callLibrary(speech, QStringLiteral("voicePreviewFinished"),
                                             engine::ChannelMap{{"previewId", "unknown"}}))
            .isSuccess();
    };
    EXPECT_FALSE(finished());
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    EXPECT_TRUE(finished());
    // Destroying the factory must remove the handler as well; the same call fails again
    // afterwards, just as it did before composing.
    factory.reset();
    EXPECT_FALSE(finished());
}

TEST_F(ApplicationDependencyFactoryTest, RecordedErrorsAreReportedOnlyWhileTheCompositionLives)
{
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    reporter.record(std::make_exception_ptr(StateError(QStringLiteral("broken"))));
    // The report travels over a socket, so it has to be waited for before the list of requests is
    // read.
    ASSERT_TRUE(service.waitForRequests(1));
    const LoopbackRequest sent = service.requestsTo(telemetry).at(0);
    EXPECT_EQ(sent.header("X-KL-Device"), deviceHash.toLatin1());
    EXPECT_TRUE(sent.body.contains(R"("screen":"application_startup")")) << sent.body.toStdString();

    factory.reset();
    // The reporter outlives the factory and can still be called. This error differs from the first
    // in type and text, so the missing request cannot be put down to a repeat of the same error.
    reporter.record(std::make_exception_ptr(ArgumentError(QStringLiteral("x"), QStringLiteral("other"))));
    // The count includes the report received earlier, so waiting for 2 means waiting for one more.
    // When the test passes, this line takes the full 300 ms.
    EXPECT_FALSE(service.waitForRequests(2, std::chrono::milliseconds(300)));
}

TEST_F(ApplicationDependencyFactoryTest, AFailedTranslationIsSentAsTheDeviceAndRecordedInTheFolder)
{
    loadAppPromptTables();
    service.route(completion, {LoopbackResponse::json(400, R"({"error":"bad_request"})")});
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    LearnerLanguageSource learnerLanguage(LearnerLanguageService(Locale(QStringLiteral("pl"))));
    factory->useLearnerLanguageSource(learnerLanguage);

    // ADD_FAILURE does not throw, so a translation that succeeds is reported without reaching the
    // handler. An exception of another type leaves the block and fails the test.
    try {
        runCoroutine(factory->modelOperations().translateTutorText(QStringLiteral("Hello there."), {}));
        ADD_FAILURE() << "the translation succeeded";
    } catch (const LanguageModelException& error) {
        EXPECT_EQ(error.failure().code, QStringLiteral("http_400"));
    }
    const QList<LoopbackRequest> completions = service.requestsTo(completion);
    // A 400 is not tried again: one request is sent, and its failure carries the code http_400
    // both in the exception and in the record on disk.
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0].header("X-KL-Device"), deviceHash.toLatin1());
    const QString record = file(QStringLiteral("tutor-reply-failure-diagnostic.json"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    EXPECT_TRUE(contentsOf(record).contains("http_400")) << contentsOf(record).toStdString();
}

TEST_F(ApplicationDependencyFactoryTest, TheProfileSetUpAsksTheModelAndKeepsItsRecordInTheFolder)
{
    loadAppPromptTables();
    // The answer is valid JSON with no name in it, so this exercises an extraction that finds
    // nothing and not a failed request. It ends in the record with the reason
    // name_absent_or_ambiguous after a single request.
    service.route(completion, {LoopbackResponse::completion(QStringLiteral(R"({"value":null})"))});
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    runCoroutine(factory->store().load());
    const std::shared_ptr<ProfileSetupSession> session = factory->profileService().startSetup(std::nullopt);
    session->setNameText(QStringLiteral("hmm"));
    runCoroutine(session->extractName());

    ASSERT_EQ(service.requestsTo(completion).size(), 1);
    EXPECT_TRUE(service.requestsTo(completion)
                    .at(0)
                    .firstSystemMessage()
                    .value_or(QString())
                    .startsWith(QStringLiteral("Extract only the learner's name")));
    const QString record = file(QStringLiteral("profile-extraction-failure-diagnostic.json"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    EXPECT_TRUE(contentsOf(record).contains("name_absent_or_ambiguous")) << contentsOf(record).toStdString();
    // The session is disposed while the factory that made it is still alive.
    runCoroutine(session->dispose());
}

TEST_F(ApplicationDependencyFactoryTest, AConversationsFailedReplyIsRecordedInTheFolder)
{
    loadAppPromptTables();
    service.route(completion, {LoopbackResponse::json(400, R"({"error":"bad_request"})")});
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    LearnerLanguageSource learnerLanguage(LearnerLanguageService(Locale(QStringLiteral("en"))));
    factory->useLearnerLanguageSource(learnerLanguage);
    runCoroutine(factory->store().load());
    // A conversation is started on a loaded store with a dialect, both its voices and a profile,
    // so the refused request is what makes the send fail.
    runCoroutine(factory->store().saveConfiguration(
        {.currentEnglishDialect = EnglishDialect::us,
         .usFemaleVoiceId = QStringLiteral("us-f"),
         .usMaleVoiceId = QStringLiteral("us-m"),
         .userProfile = UserProfile{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::intermediate}}));
    const std::shared_ptr<ConversationSession> session
        = factory->conversationService().startMainConversation(tutorCatalog().front(), {});

    // The coroutine ends normally although the reply fails. The failure is read from the session's
    // state, unlike the translation above, which throws.
    runCoroutine(session->sendText(QStringLiteral("Hello there.")));
    EXPECT_EQ(session->state().status, ConversationStatus::failed);
    ASSERT_EQ(service.requestsTo(completion).size(), 1);
    const QString record = file(QStringLiteral("tutor-reply-failure-diagnostic.json"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    EXPECT_TRUE(contentsOf(record).contains("http_400")) << contentsOf(record).toStdString();
    runCoroutine(session->dispose());
}

TEST_F(ApplicationDependencyFactoryTest, TheNavigatorMadeFromItSendsAConfiguredLearnerOnByTheProfile)
{
    loadAppSharedEnglishTexts();
    // The id doubles as the name, and the locale is fixed to en-US, so the host offers voices for
    // the US dialect alone.
    auto installed = [](const char* id, const char* gender) {
        return ChannelMap{{"id", id}, {"name", id}, {"locale", "en-US"}, {"gender", gender}, {"quality", "premium"}};
    };
    const ChannelList voices{installed("us-f", "female"), installed("us-m", "male")};
    serveVoiceLists(host, voices, voices);
    std::unique_ptr<ApplicationDependencyFactory> factory = compose();
    ApplicationStateStore& store = factory->store();
    runCoroutine(store.load());
    // The microphone, US speech recognition and both US voices are settled, and the saved voice
    // ids match the installed ones. The profile is left out, which makes it the one step still
    // open.
    runCoroutine(store.saveConfiguration(
        {.currentEnglishDialect = EnglishDialect::us,
         .usFemaleVoiceId = QStringLiteral("us-f"),
         .usMaleVoiceId = QStringLiteral("us-m"),
         .speechInputSetup = {.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true}}));
    runCoroutine(factory->installedVoices().refresh());

    ApplicationScreenHostNavigator navigator(factory->navigatorServices());
    navigator.beginTutorSelection();
    navigator.selectTutor(tutorCatalog().front());
    EXPECT_EQ(navigator.destination(), ApplicationDestination::collectUserProfile);

    // No navigator method is called between the two checks: saving the profile is enough, because
    // the destination follows the store's data.
    runCoroutine(store.saveUserProfile({.name = QStringLiteral("Ana")}));
    EXPECT_EQ(navigator.destination(), ApplicationDestination::conversation);
}

TEST_F(ApplicationDependencyFactoryTest, WithoutAMessengerOrFolderNothingIsComposed)
{
    // Both calls do pass a messenger. The first fails with StateError on the empty support folder.
    // The second has a folder, but its base URL has no scheme, so QUrl holds it as a relative
    // path, and that fails with ArgumentError.
    EXPECT_THROW(runCoroutine(ApplicationDependencyFactory::createForHost(
                     {.messenger = &messenger, .supportFolder = {}, .reporter = &reporter, .clock = clock})),
                 StateError);
    EXPECT_THROW(runCoroutine(ApplicationDependencyFactory::createForHost(
                     {.messenger = &messenger,
                      .supportFolder = folder(),
                      .serviceBaseUrl = QUrl(QStringLiteral("tutoring.example/api")),
                      .reporter = &reporter,
                      .clock = clock})),
                 ArgumentError);
    // The failed composition left no client behind in the reporter.
    reporter.record(std::make_exception_ptr(StateError(QStringLiteral("broken"))));
    EXPECT_FALSE(service.waitForRequests(1, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace kelmora::test
