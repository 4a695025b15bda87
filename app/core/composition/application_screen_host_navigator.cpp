#include "app/core/composition/application_screen_host_navigator.h"

#include "app/core/state/application_state_store.h"
#include "app/speech/onboarding/language_variants.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/shared_english_texts.h"
#include "app/texts/tutor_catalog.h"
#include "base/errors.h"
#include "base/text.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace kelmora {

namespace {

QString withDialect(const char* action, EnglishDialect dialect)
{
    return QLatin1String(action) + memberName(dialect);
}

bool isSpeechConfirmed(const SpeechInputSetup& setup, EnglishDialect dialect)
{
    return dialect == EnglishDialect::us ? setup.usSpeechRecognitionConfirmed : setup.ukSpeechRecognitionConfirmed;
}

} // namespace

ApplicationScreenHostNavigator::ApplicationScreenHostNavigator(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    storeConnection_
        = connect(services_.store, &ApplicationStateStore::changed, this, &ApplicationScreenHostNavigator::changed);
    voicesConnection_
        = connect(services_.voices, &VoiceCatalogService::changed, this, &ApplicationScreenHostNavigator::changed);
}

ApplicationScreenHostNavigator::~ApplicationScreenHostNavigator() = default;

ApplicationDestination ApplicationScreenHostNavigator::destination() const
{
    const ApplicationStateStore& store = *services_.store;
    if (store.isLoading())
        return ApplicationDestination::loading;
    if (store.loadError())
        return ApplicationDestination::loadFailure;
    const std::optional<ApplicationState> data = store.data();
    if (!data)
        return ApplicationDestination::loading;
    if (!fields_.entryStarted)
        return data->uiLanguageScreenPassed() ? ApplicationDestination::welcome : ApplicationDestination::uiLanguage;
    if (fields_.variantTarget && !fields_.configuringDialect)
        return ApplicationDestination::variantGate;
    if (fields_.configuringDialect)
        return ApplicationDestination::configureDialect;
    if (fields_.voiceChangeGender)
        return ApplicationDestination::changeVoice;
    if (!fields_.selectedTutor)
        return ApplicationDestination::tutorSelection;
    if (!fields_.selectedDialect)
        return ApplicationDestination::dialectSelection;
    if (fields_.showingAdvertisement)
        return ApplicationDestination::conversationAdvertisement;
    if (!services_.languageVariants->isReady(*fields_.selectedDialect))
        return ApplicationDestination::configureDialect;
    return services_.stepAfterTutorAndDialect(*data, *fields_.selectedDialect);
}

bool ApplicationScreenHostNavigator::isAdvertisementCloseReady() const
{
    return services_.store->data() && !services_.store->loadError();
}

bool ApplicationScreenHostNavigator::variantTargetSpeechConfirmed() const
{
    if (!fields_.variantTarget)
        return false;
    const std::optional<UserConfiguration> current = configuration();
    if (!current)
        throw StateError(QStringLiteral("A saved configuration is required while a variant change is pending."));
    return current->speechInputSetup.microphoneConfirmed
        && isSpeechConfirmed(current->speechInputSetup, *fields_.variantTarget);
}

bool ApplicationScreenHostNavigator::variantTargetHasVoice(TutorVoiceGender gender) const
{
    if (!fields_.variantTarget || !configuration())
        return false;
    return services_.languageVariants->hasSavedVoice(*fields_.variantTarget, gender);
}

QString ApplicationScreenHostNavigator::returnScreenIdForPermissionRecovery() const
{
    if (fields_.selectedTutor && destination() == ApplicationDestination::conversation)
        return conversationReturnScreenPrefix + fields_.selectedTutor->id;
    return microphoneReturnScreenId;
}

bool ApplicationScreenHostNavigator::takeFreshConversationEntry()
{
    const bool fresh = fields_.freshEntryTutorId && fields_.selectedTutor
        && *fields_.freshEntryTutorId == fields_.selectedTutor->id && fields_.conversationContext
        && std::holds_alternative<MainConversationContext>(*fields_.conversationContext);
    if (fresh)
        fields_.freshEntryTutorId.reset();
    return fresh;
}

bool ApplicationScreenHostNavigator::takeFreshConversationGreetingSuppression()
{
    return std::exchange(fields_.suppressFreshGreeting, false);
}

std::optional<TutorReply> ApplicationScreenHostNavigator::takeReplyToSpeakAfterAdvertisement()
{
    return std::exchange(fields_.replyToSpeakAfterAdvertisement, std::nullopt);
}

QCoro::Task<void> ApplicationScreenHostNavigator::completeUiLanguageScreen()
{
    record(QStringLiteral("ui-language-continue"));
    requireLoadedData();
    co_await services_.store->saveUiLanguageScreenPassed();
}

void ApplicationScreenHostNavigator::beginTutorSelection()
{
    record(QStringLiteral("welcome-start"));
    requireLoadedData();
    fields_.entryStarted = true;
    fields_.showingAdvertisement = false;
    fields_.replyToSpeakAfterAdvertisement.reset();
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::returnToWelcome()
{
    record(QStringLiteral("back-to-welcome"));
    requireLoadedData();
    fields_.entryStarted = false;
    fields_.selectedTutor.reset();
    fields_.freshEntryTutorId.reset();
    fields_.selectedDialect.reset();
    fields_.showingAdvertisement = false;
    fields_.replyToSpeakAfterAdvertisement.reset();
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::selectTutor(const Tutor& tutor)
{
    record(QStringLiteral("tutor-selection-") + tutor.id);
    requireLoadedData();
    if (!fields_.entryStarted)
        throw StateError(QStringLiteral("Tutor selection must be opened before choosing a tutor."));
    const std::optional<UserConfiguration> current = configuration();
    fields_.selectedTutor = tutor;
    fields_.conversationContext = MainConversationContext{.tutorId = tutor.id};
    fields_.freshEntryTutorId = tutor.id;
    fields_.showingAdvertisement = false;
    fields_.selectedDialect = current ? std::optional(current->currentEnglishDialect) : std::nullopt;
    fields_.configuringDialect = current && !services_.languageVariants->isReady(current->currentEnglishDialect);
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::returnToTutorSelection()
{
    requireLoadedData();
    fields_.entryStarted = true;
    fields_.selectedTutor.reset();
    fields_.conversationContext.reset();
    fields_.selectedDialect.reset();
    fields_.freshEntryTutorId.reset();
    fields_.configuringDialect = false;
    fields_.showingAdvertisement = false;
    fields_.suppressFreshGreeting = false;
    Q_EMIT changed();
}

QCoro::Task<void> ApplicationScreenHostNavigator::selectDialect(EnglishDialect dialect)
{
    record(withDialect("choose-variant-", dialect));
    requireLoadedData();
    if (!fields_.selectedTutor)
        throw StateError(QStringLiteral("A tutor must be selected before choosing a dialect."));
    const QPointer alive(this);
    LanguageVariantSelection selection;
    try {
        selection = co_await services_.languageVariants->selectDialect(dialect);
    } catch (...) {
        if (alive) {
            fields_.configuringDialect = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (!alive)
        co_return;
    fields_.selectedDialect = dialect;
    fields_.configuringDialect = selection.needsSetup;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::returnToDialectSelection()
{
    requireLoadedData();
    if (fields_.selectedTutor) {
        fields_.selectedDialect.reset();
        fields_.configuringDialect = false;
    } else if (fields_.variantTarget) {
        fields_.configuringDialect = false;
    } else {
        throw StateError(QStringLiteral("A tutor is required to return to dialect selection."));
    }
    Q_EMIT changed();
}

QCoro::Task<void> ApplicationScreenHostNavigator::completeDialectConfiguration()
{
    requireLoadedData();
    const std::optional<EnglishDialect> dialect
        = fields_.variantTarget ? fields_.variantTarget : fields_.selectedDialect;
    if (!dialect || !services_.languageVariants->isReady(*dialect))
        throw StateError(QStringLiteral("The selected dialect must be fully configured before continuing."));
    if (fields_.variantTarget) {
        co_await commitVariantChange(*dialect);
        co_return;
    }
    fields_.configuringDialect = false;
    fields_.voiceChangeGender.reset();
    Q_EMIT changed();
}

QCoro::Task<void> ApplicationScreenHostNavigator::requestVariantChange(EnglishDialect dialect)
{
    record(withDialect("variant-pill-", dialect));
    requireLoadedData();
    if (!fields_.selectedTutor)
        throw StateError(QStringLiteral("A tutor is required before changing a variant."));
    const std::optional<UserConfiguration> current = configuration();
    if (!current)
        throw StateError(QStringLiteral("A saved configuration is required before changing a variant."));
    if (dialect == current->currentEnglishDialect)
        co_return;
    if (services_.languageVariants->isReady(dialect)) {
        co_await commitVariantChange(dialect);
        co_return;
    }
    fields_.suppressFreshGreeting = destination() == ApplicationDestination::conversation;
    fields_.variantTarget = dialect;
    fields_.configuringDialect = false;
    Q_EMIT changed();
}

QCoro::Task<void> ApplicationScreenHostNavigator::requestCatalogVariantChange(EnglishDialect dialect)
{
    record(withDialect("catalog-variant-", dialect));
    requireLoadedData();
    const std::optional<UserConfiguration> current = configuration();
    if (!current || dialect == current->currentEnglishDialect)
        co_return;
    if (services_.languageVariants->isReady(dialect)) {
        co_await commitVariantChange(dialect);
        co_return;
    }
    fields_.variantTarget = dialect;
    fields_.configuringDialect = false;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::configureVariantChange()
{
    record(QStringLiteral("variant-gate-configure"));
    requireLoadedData();
    if (!fields_.variantTarget)
        throw StateError(QStringLiteral("A variant change target is required before setup."));
    fields_.configuringDialect = true;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::stayWithCurrentVariant()
{
    record(QStringLiteral("variant-gate-stay"));
    requireLoadedData();
    fields_.variantTarget.reset();
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::requestProfileVoiceChange()
{
    record(QStringLiteral("voice-change-entry"));
    requireLoadedData();
    if (!fields_.selectedTutor || !fields_.selectedDialect)
        throw StateError(QStringLiteral("A selected tutor and dialect are required to change voice."));
    fields_.voiceChangeGender = fields_.selectedTutor->voiceGender;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::completeProfileVoiceChange()
{
    record(QStringLiteral("voice-change-complete"));
    requireLoadedData();
    fields_.voiceChangeGender.reset();
    Q_EMIT changed();
}

QCoro::Task<void> ApplicationScreenHostNavigator::startTraining(QString sourceTurnId)
{
    if (!fields_.selectedTutor)
        throw StateError(QStringLiteral("A tutor is required before training."));
    const std::optional<ApplicationState> data = services_.store->data();
    if (!data)
        throw StateError(QStringLiteral("Application data must be loaded before training."));
    const QString tutorId = fields_.selectedTutor->id;
    const TurnList turns = data->conversationFor(tutorId);
    const auto source = std::find_if(turns.begin(), turns.end(),
                                     [&sourceTurnId](const ConversationTurn& turn) { return turn.id == sourceTurnId; });
    if (source == turns.end())
        throw StateError(QStringLiteral("Training source turn does not exist."));
    const std::optional<QString>& englishForm = source->tutorReply.correctionEnglishForm;
    if (!englishForm || text::trim(*englishForm).isEmpty())
        throw StateError(QStringLiteral("A complete correction is required before training."));
    TrainingOpening opening{
        .tutorId = tutorId,
        .sourceTurnId = sourceTurnId,
        .openingMessage = sharedText(SharedText::trainingOpeningMessage, {{QStringLiteral("sentence"), *englishForm}}),
    };
    const QPointer alive(this);
    co_await services_.store->startOrResumeTraining(std::move(opening));
    if (!alive)
        co_return;
    fields_.conversationContext = TrainingConversationContext{.tutorId = tutorId, .trainingSourceTurnId = sourceTurnId};
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::finishTraining()
{
    if (fields_.selectedTutor)
        fields_.conversationContext = MainConversationContext{.tutorId = fields_.selectedTutor->id};
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::showAdvertisementAfterCompletedTurn(const TutorReply& reply)
{
    requireLoadedData();
    if (!fields_.selectedTutor || !currentConversationHasTurns(*services_.store->data()))
        throw StateError(QStringLiteral("A completed tutor turn is required before advertising."));
    fields_.showingAdvertisement = true;
    fields_.replyToSpeakAfterAdvertisement = reply;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::closeAdvertisement()
{
    requireLoadedData();
    fields_.showingAdvertisement = false;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::restoreReturnScreenId(const QString& screenId)
{
    const std::optional<UserConfiguration> current = configuration();
    if (!current)
        return;
    if (screenId == microphoneReturnScreenId) {
        fields_.entryStarted = true;
        fields_.selectedDialect = current->currentEnglishDialect;
        fields_.configuringDialect = true;
        Q_EMIT changed();
        return;
    }
    if (!screenId.startsWith(conversationReturnScreenPrefix))
        return;
    const Tutor* tutor = findCatalogTutor(QStringView(screenId).sliced(conversationReturnScreenPrefix.size()));
    if (!tutor)
        return;
    fields_.entryStarted = true;
    fields_.selectedTutor = *tutor;
    fields_.conversationContext = MainConversationContext{.tutorId = tutor->id};
    fields_.freshEntryTutorId = tutor->id;
    fields_.selectedDialect = current->currentEnglishDialect;
    fields_.configuringDialect = false;
    Q_EMIT changed();
}

void ApplicationScreenHostNavigator::dispose()
{
    if (!fields_.disposed) {
        fields_.disposed = true;
        disconnect(storeConnection_);
        disconnect(voicesConnection_);
    }
    disconnect(this, &ApplicationScreenHostNavigator::changed, nullptr, nullptr);
}

void ApplicationScreenHostNavigator::record(const QString& action) const
{
    services_.recordPublicAction(action);
}

void ApplicationScreenHostNavigator::requireLoadedData() const
{
    if (!isAdvertisementCloseReady())
        throw StateError(QStringLiteral("Application data must load successfully before navigation."));
}

std::optional<UserConfiguration> ApplicationScreenHostNavigator::configuration() const
{
    const std::optional<ApplicationState> data = services_.store->data();
    return data ? data->userConfiguration() : std::nullopt;
}

bool ApplicationScreenHostNavigator::currentConversationHasTurns(const ApplicationState& state) const
{
    const QString& tutorId = fields_.selectedTutor->id;
    if (fields_.conversationContext
        && std::holds_alternative<TrainingConversationContext>(*fields_.conversationContext)) {
        const auto& training = std::get<TrainingConversationContext>(*fields_.conversationContext);
        const std::optional<TrainingConversation> practice
            = state.trainingForSource(tutorId, training.trainingSourceTurnId);
        return practice && !practice->turns.isEmpty();
    }
    return !state.conversationFor(tutorId).isEmpty();
}

QCoro::Task<void> ApplicationScreenHostNavigator::commitVariantChange(EnglishDialect dialect)
{
    std::optional<QString> tutorId;
    if (fields_.selectedTutor)
        tutorId = fields_.selectedTutor->id;
    const QPointer alive(this);
    co_await services_.languageVariants->commitReadyDialect(dialect, std::move(tutorId));
    if (!alive)
        co_return;
    fields_.selectedDialect = dialect;
    fields_.variantTarget.reset();
    fields_.configuringDialect = false;
    fields_.voiceChangeGender.reset();
    Q_EMIT changed();
}

} // namespace kelmora
