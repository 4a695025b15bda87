/*
 * Builds the closing page of the setup wizard in one pass, in the constructor: a centred title and
 * description, four rows and a finish button, stacked in a single column. The column goes into a
 * centred skeleton, and the skeleton fills the widget. Props and texts are read only while
 * building, so a changed dialect or voice needs a new widget. The page reports back solely through
 * props.finish, which the button takes as its press action.
 */
#include "app/screens/setup/onboarding/onboarding_summary_body.h"

#include "app/components/actions/action_button.h"
#include "app/components/check_panels/step_gutter.h"
#include "app/components/foundation/centred_row.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/onboarding_summary_row.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {

OnboardingSummaryBody::OnboardingSummaryBody(const OnboardingSummaryBodyProps& props, QWidget* parent)
    : QWidget(parent)
{
    // The lookup starts at the parent, the same widget the text styles below are resolved against.
    const auto texts = AppLocalizations::of(parent);
    // This one string goes into the title and three of the four rows, so they name the dialect
    // alike.
    const QString dialect = memberName(props.dialect);

    auto* body = new QWidget(this);
    ui::setKey(body, QStringLiteral("onboarding-summary"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The gaps differ (20 under the title, 24 under the description, 26 under the rows), so each
    // is added by hand and the layout's own spacing stays zero.
    column->setSpacing(0);

    auto* title = new ui::TextView(texts->onboardingSummaryTitle(dialect),
                                   ui::inSerif(parent, TextStyles::summaryTitle()), body);
    title->setOptions({.alignment = Qt::AlignHCenter});
    ui::markElement(title, {.id = QStringLiteral("summary-heading"), .role = QStringLiteral("text")});
    column->addWidget(title);
    column->addSpacing(20);

    auto* description = new ui::TextView(texts->onboardingSummaryDescription(),
                                         ui::inSans(parent, TextStyles::summaryDescription()), body);
    description->setOptions({.alignment = Qt::AlignHCenter});
    ui::markElement(description, {.id = QStringLiteral("summary-subtitle"), .role = QStringLiteral("text")});
    column->addWidget(description);
    column->addSpacing(24);

    auto* rows = new QWidget(body);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(8);
    // The array order is the order on the page. The first two rows show a fixed ready text
    // whatever the props hold; only the two voice rows take their detail and quality from the
    // props.
    const OnboardingSummaryRowProps items[]{
        {.rowId = QStringLiteral("summary-item-mic"),
         .title = texts->stepperMicrophone(),
         .detail = texts->onboardingSummaryReadyValue()},
        {.rowId = QStringLiteral("summary-item-stt"),
         .title = texts->commonSpeechRecognitionWithDialect(dialect),
         .detail = texts->onboardingSummaryReadyValue()},
        {.rowId = QStringLiteral("summary-item-voicef"),
         .title = texts->commonVoiceFemaleWithDialect(dialect),
         .detail = props.femaleVoice.displayName(),
         .quality = props.femaleVoice.quality},
        {.rowId = QStringLiteral("summary-item-voicem"),
         .title = texts->commonVoiceMaleWithDialect(dialect),
         .detail = props.maleVoice.displayName(),
         .quality = props.maleVoice.quality},
    };
    for (const OnboardingSummaryRowProps& item : items)
        rowsColumn->addWidget(new OnboardingSummaryRow(item, rows));
    // That wide, or the page's width where a phone gives it less.
    column->addLayout(ui::centredRow(rows, rowsWidth));
    column->addSpacing(26);

    auto* finish = new ActionButton({.label = texts->onboardingSummaryFinishAction(),
                                     .press = props.finish,
                                     .semanticsIdentifier = QStringLiteral("setup-finish"),
                                     .key = QStringLiteral("finish-onboarding"),
                                     .minimumSize = QSizeF(160, 51),
                                     .textStyle = TextStyles::finishLabel(),
                                     .ring = true},
                                    body);
    ui::markElement(finish, {.id = QStringLiteral("setup-finish"), .role = QStringLiteral("button")});
    column->addWidget(finish, 0, Qt::AlignHCenter);

    // The wizard's side gutter keeps the texts off the window's edges at a phone's width.
    followOnboardingStepGutter(body);
    auto* skeleton = new CenteredScreenSkeleton(body, QMargins(0, 24, 0, 24), this);
    ui::markElement(skeleton, {.id = QStringLiteral("summary"), .role = QStringLiteral("wizard_screen")});
    auto* outer = new QVBoxLayout(this);
    // Zero margins here leave the 24 above and below, given to the skeleton, as the only vertical
    // inset this constructor sets.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(skeleton);
}

} // namespace kelmora
