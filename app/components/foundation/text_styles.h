#pragma once

#include "app/components/foundation/text_style.h"

// The design's text styles by the role they play. Widgets put them in their face (ui::inSans,
// ui::inSerif, ui::inEnglish) and change only what their state changes: a colour, a weight, a size
// that is fluid or shrinks to fit.
namespace kelmora::TextStyles {

// Ink at that size, tracking -0.005 x size, line height 1.4; callers put it in the serif face.
ui::TextStyle serifTitle(double size);

// The set-up steps and their panels.
// A set-up step's serif title: a check's result, the voice choice.
ui::TextStyle stepTitle();
// The missing voice's heading.
ui::TextStyle compactStepTitle();
// The variant gate's heading.
ui::TextStyle gateTitle();
ui::TextStyle summaryTitle();
// A recording check's timer.
ui::TextStyle elapsedTime();
// The configuration step frame's eyebrow, title and body.
ui::TextStyle stepEyebrow();
ui::TextStyle stepHeading();
ui::TextStyle stepIntro();
// A failed check's body, the variant gate's.
ui::TextStyle panelBody();
// A passed check's body.
ui::TextStyle checkBody();
// The microphone and speech checks: kicker, instruction, phrase to read, caption, quiet hint, verdict.
ui::TextStyle checkKicker();
ui::TextStyle checkInstruction();
ui::TextStyle checkPhrase();
ui::TextStyle checkCaption();
ui::TextStyle checkHint();
ui::TextStyle checkVerdict();
ui::TextStyle summaryDescription();
ui::TextStyle summaryRowTitle();
ui::TextStyle summaryRowDetail();
// The onboarding stepper's number and label.
ui::TextStyle stepNumber();
ui::TextStyle stepLabel();
// The back button's arrow and label.
ui::TextStyle backArrow();
ui::TextStyle backLabel();
// The speech mismatch's lines and its "!".
ui::TextStyle mismatchDetail();
ui::TextStyle alertMark();
// A check result's title and body, unless the result gives its own.
ui::TextStyle resultTitle();
ui::TextStyle resultBody();
// A requirement card of the variant gate.
ui::TextStyle requirementLabel();
// The level choices' legend.
ui::TextStyle legend();
// The dictation settings panel.
ui::TextStyle settingsHeading();
ui::TextStyle settingsBody();
// A screen's serif heading, untracked (the welcome, the tutor choice); its size is fluid.
ui::TextStyle displayHeading();
ui::TextStyle welcomeSubtitle();
// The UI language screen; the title's size follows the form.
ui::TextStyle languageEyebrow();
ui::TextStyle languageTitle();
ui::TextStyle languageIntro();
ui::TextStyle languageTileName();
ui::TextStyle languageListLabel();
ui::TextStyle learningNoteLabel();
ui::TextStyle learningNote();
// A page that only says where the product is.
ui::TextStyle statusPage();

// The voice page: group captions, a voice's or a suggestion's name, notes, small grey details
// ("Not installed", the how-to card's hint), the how-to link.
ui::TextStyle voiceCaption();
ui::TextStyle voiceName();
ui::TextStyle voiceNote();
ui::TextStyle voiceDetail();
ui::TextStyle voiceLink();

// The conversation: the learner's words, the tutor's, and the lines around them.
ui::TextStyle bubbleText();
ui::TextStyle translationText();
ui::TextStyle composerInput();
// A correction, dialect or names note.
ui::TextStyle noteBody();
ui::TextStyle noteHeading();
ui::TextStyle translationHeading();
ui::TextStyle translationStatus();
ui::TextStyle trainingKicker();
ui::TextStyle trainingSentence();
ui::TextStyle historyMarker();
ui::TextStyle errorCardTitle();
ui::TextStyle noticeBody();
// The lines under a composer: hints, errors, the counter.
ui::TextStyle statusLine();
ui::TextStyle sendingStatus();
ui::TextStyle fieldError();
ui::TextStyle errorLabel();
ui::TextStyle topicLine();
ui::TextStyle inlineLink();
ui::TextStyle timeLeft();
// The chevron of a fold toggle.
ui::TextStyle foldIndicator();
// The learner profile popover's lines.
ui::TextStyle profileFact();

// Action labels; an action button gives them its own colour.
ui::TextStyle actionLabel();
ui::TextStyle smallActionLabel();
ui::TextStyle compactActionLabel();
ui::TextStyle secondaryActionLabel();
ui::TextStyle textActionLabel();
ui::TextStyle quietActionLabel();
ui::TextStyle stayLabel();
ui::TextStyle startLabel();
ui::TextStyle finishLabel();
ui::TextStyle clearLabel();
ui::TextStyle editLabel();
ui::TextStyle replayLabel();

// Menus, popovers and pills.
ui::TextStyle menuHeading();
ui::TextStyle menuHint();
// A variant menu row and its pill.
ui::TextStyle menuItem();
// A UI language option; bold when selected.
ui::TextStyle menuOption();
// A conversation mode option and its description.
ui::TextStyle menuOptionName();
ui::TextStyle menuOptionDescription();
ui::TextStyle menuNote();
ui::TextStyle menuPillLabel();
ui::TextStyle popoverTitle();
ui::TextStyle popoverBody();
ui::TextStyle popoverCancelLabel();
ui::TextStyle pillLabel();
ui::TextStyle pillLead();
ui::TextStyle pillValue();
ui::TextStyle voicePillName();
ui::TextStyle hint();

// Cards, badges and tags.
ui::TextStyle tutorCardName();
ui::TextStyle tutorCardDescription();
ui::TextStyle tutorStyleLabel();
ui::TextStyle tutorBadge();
ui::TextStyle identityName();
ui::TextStyle identityDescription();
ui::TextStyle trainingBadge();
ui::TextStyle badgeLabel();
ui::TextStyle tagLabel();
// The advertisement bar's label.
ui::TextStyle advertisementLabel();
ui::TextStyle wordmark();
// The "!" in the variant gate's drawing.
ui::TextStyle checklistMark();

} // namespace kelmora::TextStyles
