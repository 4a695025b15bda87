/*
 * Builds the app's text styles as plain values: every function returns a fresh ui::TextStyle, and
 * nothing is cached or shared, so a caller may alter its copy without touching another's. All of
 * them end in the local style() helper, which fills in size, weight, line height, tracking and
 * colour. The serif titles reach it through serifTitle(), which adds tracking in proportion to the
 * size, and the link styles switch the underline on afterwards. Line height is a factor of the
 * font size while tracking is an absolute amount, so editing a size here carries the line height
 * along but leaves a written tracking as it was.
 */
#include "app/components/foundation/text_styles.h"

#include "app/components/foundation/design_tokens.h"

namespace kelmora::TextStyles {

namespace {

// Line height 0 keeps the font's own line spacing.
ui::TextStyle style(double size, QFont::Weight weight, double height, QRgb role = Palette::ink, double tracking = 0)
{
    // Fields not assigned below keep the defaults of TextStyle itself; the underline is one, which
    // is why the link styles set it on the result.
    ui::TextStyle text;
    text.fontSize = size;
    text.weight = weight;
    text.height = height;
    // Stored as given, not scaled by the size: whoever changes fontSize later keeps this amount
    // unless they change it too.
    text.letterSpacing = tracking;
    // The role becomes a colour at this call, so a style held by a widget keeps that colour until
    // the widget replaces it.
    text.color = DesignTokens::color(role);
    return text;
}

} // namespace

ui::TextStyle serifTitle(double size)
{
    ui::TextStyle title = style(size, QFont::Normal, 1.4);
    // Larger titles are drawn tighter: 28 gives -0.14 and 38 gives -0.19. The amount is fixed for
    // the size passed in, so call again with another size to get matching tracking.
    title.letterSpacing = -0.005 * size;
    return title;
}

ui::TextStyle stepTitle()
{
    return serifTitle(28);
}

ui::TextStyle compactStepTitle()
{
    return serifTitle(27);
}

ui::TextStyle gateTitle()
{
    return serifTitle(30);
}

ui::TextStyle summaryTitle()
{
    return serifTitle(31);
}

ui::TextStyle elapsedTime()
{
    // Same values as compactStepTitle() but a separate call, so changing one leaves the other
    // alone.
    return serifTitle(27);
}

ui::TextStyle stepEyebrow()
{
    // Line height 0 leaves the spacing to the font, so the eyebrow's height depends on the face
    // the widget picks.
    return style(13, QFont::Bold, 0, Palette::warmAccent, 0.8);
}

ui::TextStyle stepHeading()
{
    return style(22, QFont::Bold, 0);
}

ui::TextStyle stepIntro()
{
    return style(14.5, QFont::Normal, 1.6, Palette::mutedInk);
}

ui::TextStyle panelBody()
{
    return style(14, QFont::Normal, 1.6, Palette::mutedInk);
}

ui::TextStyle checkBody()
{
    return style(13.5, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle checkKicker()
{
    return style(13, QFont::Bold, 1.4, Palette::warmAccent, 0.5);
}

ui::TextStyle checkInstruction()
{
    return style(14.5, QFont::Normal, 1.55, Palette::mutedInk);
}

ui::TextStyle checkPhrase()
{
    // Large text with a lower factor than the 1.4 common here: 32 x 1.3 gives lines of 41.6, where
    // 1.4 would give 44.8.
    return style(32, QFont::Bold, 1.3);
}

ui::TextStyle checkCaption()
{
    return style(13, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle checkHint()
{
    return style(12.5, QFont::DemiBold, 0, Palette::warmAccent);
}

ui::TextStyle checkVerdict()
{
    return style(13, QFont::Bold, 1.4, Palette::trainingGreen);
}

ui::TextStyle summaryDescription()
{
    return style(14, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle summaryRowTitle()
{
    return style(13.5, QFont::DemiBold, 0);
}

ui::TextStyle summaryRowDetail()
{
    return style(12, QFont::Normal, 0, Palette::softInk);
}

ui::TextStyle stepNumber()
{
    return style(10.5, QFont::DemiBold, 0, Palette::mutedInk);
}

ui::TextStyle stepLabel()
{
    return style(12.5, QFont::DemiBold, 1.4, Palette::mutedInk);
}

ui::TextStyle backArrow()
{
    // The factor is worked back from the label beside it: 14 x 1.4 = 19.6, and 19.6 / 16 = 1.225,
    // so the arrow at 16 gets the same line height as backLabel() at 14. If the label's size or
    // factor changes, this expression must change with it, or the two lines no longer match.
    return style(16, QFont::Normal, 14 * 1.4 / 16, Palette::mutedInk);
}

ui::TextStyle backLabel()
{
    return style(14, QFont::DemiBold, 1.4, Palette::mutedInk);
}

ui::TextStyle mismatchDetail()
{
    // The loosest factor in these styles: 13.5 x 1.7 gives lines of 22.95.
    return style(13.5, QFont::Normal, 1.7);
}

ui::TextStyle alertMark()
{
    return style(26, QFont::Normal, 0);
}

ui::TextStyle resultTitle()
{
    return style(14, QFont::Bold, 1.4);
}

ui::TextStyle resultBody()
{
    return style(14, QFont::Normal, 1.45, Palette::mutedInk);
}

ui::TextStyle requirementLabel()
{
    return style(13.5, QFont::DemiBold, 1.4);
}

ui::TextStyle legend()
{
    return style(13, QFont::Normal, 1.6, Palette::mutedInk);
}

ui::TextStyle settingsHeading()
{
    return style(20, QFont::Bold, 1.45);
}

ui::TextStyle settingsBody()
{
    return style(14, QFont::Normal, 1.45, Palette::mutedInk);
}

ui::TextStyle displayHeading()
{
    // Goes straight to style() so that tracking stays 0; serifTitle(28) would give the same style
    // with -0.14, which would no longer be in proportion once the fluid size moves.
    return style(28, QFont::Normal, 1.4);
}

ui::TextStyle welcomeSubtitle()
{
    return style(17, QFont::Normal, 1.6, Palette::mutedInk);
}

ui::TextStyle languageEyebrow()
{
    return style(12, QFont::Bold, 1.4, Palette::warmAccent, 1);
}

// Its tracking stays that of 38 when a narrower form makes it smaller.
ui::TextStyle languageTitle()
{
    // That fixed amount is -0.005 x 38 = -0.19; at a size of 30, serifTitle() would have given
    // -0.15.
    return serifTitle(38);
}

ui::TextStyle languageIntro()
{
    return style(15, QFont::Normal, 1.6, Palette::mutedInk);
}

ui::TextStyle languageTileName()
{
    return style(14, QFont::DemiBold, 0);
}

ui::TextStyle languageListLabel()
{
    return style(11.5, QFont::Bold, 1.4, Palette::softInk, 0.9);
}

ui::TextStyle learningNoteLabel()
{
    return style(11, QFont::Bold, 1.4, Palette::softInk, 0.8);
}

ui::TextStyle learningNote()
{
    return style(13, QFont::Normal, 1.5, Palette::deepInk);
}

ui::TextStyle statusPage()
{
    return style(15, QFont::Normal, 1.4);
}

ui::TextStyle voiceCaption()
{
    return style(12, QFont::Bold, 1.4, Palette::softInk, 0.2);
}

ui::TextStyle voiceName()
{
    return style(15, QFont::Bold, 1.4);
}

ui::TextStyle voiceNote()
{
    return style(14, QFont::Normal, 1.5, Palette::mutedInk);
}

ui::TextStyle voiceDetail()
{
    return style(12.5, QFont::Normal, 1.4, Palette::softInk);
}

ui::TextStyle voiceLink()
{
    // The underline is not a parameter of style(), so it is added to the finished value.
    ui::TextStyle link = style(14, QFont::Bold, 1.4);
    link.underline = true;
    return link;
}

ui::TextStyle bubbleText()
{
    return style(15, QFont::Normal, 1.55);
}

ui::TextStyle translationText()
{
    return style(13.5, QFont::Normal, 1.55);
}

ui::TextStyle composerInput()
{
    // Matches bubbleText() in size, weight and line height, so text has the same metrics while
    // typed as in a bubble; change both together to keep that.
    return style(15, QFont::Normal, 1.55);
}

ui::TextStyle noteBody()
{
    return style(13.5, QFont::Normal, 1.55);
}

ui::TextStyle noteHeading()
{
    return style(12.5, QFont::Bold, 0);
}

ui::TextStyle translationHeading()
{
    return style(12.5, QFont::Bold, 1.4, Palette::translationGreen);
}

ui::TextStyle translationStatus()
{
    return style(13, QFont::Normal, 1.4, Palette::translationGreen);
}

ui::TextStyle trainingKicker()
{
    // Tracking is 0.08 of the size, 11 x 0.08 = 0.88, written out as a number; a new size needs a
    // new product.
    return style(11, QFont::Bold, 1.4, Palette::trainingGreen, 0.88);
}

ui::TextStyle trainingSentence()
{
    return style(17, QFont::Bold, 1.45);
}

ui::TextStyle historyMarker()
{
    return style(11.5, QFont::DemiBold, 1.4, Palette::mutedInk);
}

ui::TextStyle errorCardTitle()
{
    return style(14, QFont::DemiBold, 1.5);
}

ui::TextStyle noticeBody()
{
    return style(14, QFont::Normal, 1.5);
}

ui::TextStyle statusLine()
{
    return style(12.5, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle sendingStatus()
{
    return style(13.5, QFont::Normal, 1.4, Palette::softInk);
}

ui::TextStyle fieldError()
{
    return style(12.5, QFont::DemiBold, 1.5, Palette::errorRed);
}

ui::TextStyle errorLabel()
{
    return style(14, QFont::Bold, 1.4, Palette::errorRed);
}

ui::TextStyle topicLine()
{
    return style(12, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle inlineLink()
{
    // Ink is also what style() uses by default; naming it changes nothing in the result.
    ui::TextStyle link = style(12.5, QFont::DemiBold, 1.4, Palette::ink);
    link.underline = true;
    return link;
}

ui::TextStyle timeLeft()
{
    return style(12.5, QFont::Medium, 1.4);
}

ui::TextStyle foldIndicator()
{
    // A factor of 1.0 makes the line exactly as tall as the font size, 13. It is not the same as
    // 0, which would hand the spacing back to the font.
    return style(13, QFont::Normal, 1.0);
}

ui::TextStyle profileFact()
{
    return style(13, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle actionLabel()
{
    return style(14.5, QFont::Bold, 1.4);
}

ui::TextStyle smallActionLabel()
{
    return style(13.5, QFont::Bold, 1.4);
}

ui::TextStyle compactActionLabel()
{
    return style(13, QFont::Bold, 1.4);
}

ui::TextStyle secondaryActionLabel()
{
    return style(14, QFont::Bold, 1.4);
}

ui::TextStyle textActionLabel()
{
    return style(13.5, QFont::DemiBold, 1.4);
}

ui::TextStyle quietActionLabel()
{
    return style(14, QFont::DemiBold, 1.4);
}

ui::TextStyle stayLabel()
{
    return style(14.5, QFont::DemiBold, 1.4);
}

ui::TextStyle startLabel()
{
    return style(16, QFont::DemiBold, 1.4);
}

ui::TextStyle finishLabel()
{
    return style(15.5, QFont::Bold, 0);
}

ui::TextStyle clearLabel()
{
    return style(12.5, QFont::Bold, 1.4);
}

ui::TextStyle editLabel()
{
    return style(13, QFont::Bold, 0);
}

ui::TextStyle replayLabel()
{
    return style(14, QFont::Bold, 1.4);
}

ui::TextStyle menuHeading()
{
    return style(14, QFont::Bold, 0);
}

ui::TextStyle menuHint()
{
    return style(12.5, QFont::Medium, 1.45, Palette::mutedInk);
}

ui::TextStyle menuItem()
{
    return style(13.5, QFont::DemiBold, 0);
}

ui::TextStyle menuOption()
{
    // Differs from menuOptionName() in weight alone, so a selected option turned bold has that
    // style's size and line height.
    return style(13.5, QFont::DemiBold, 1.4);
}

ui::TextStyle menuOptionName()
{
    return style(13.5, QFont::Bold, 1.4);
}

ui::TextStyle menuOptionDescription()
{
    return style(12, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle menuNote()
{
    return style(12, QFont::Normal, 1.45, Palette::mutedInk);
}

ui::TextStyle menuPillLabel()
{
    return style(12.5, QFont::Bold, 0);
}

ui::TextStyle popoverTitle()
{
    return style(14, QFont::Bold, 1.4);
}

ui::TextStyle popoverBody()
{
    return style(12.5, QFont::Normal, 1.5, Palette::mutedInk);
}

ui::TextStyle popoverCancelLabel()
{
    return style(13.5, QFont::DemiBold, 1.4, Palette::mutedInk);
}

ui::TextStyle pillLabel()
{
    return style(12.5, QFont::DemiBold, 1.4);
}

ui::TextStyle pillLead()
{
    return style(10.5, QFont::DemiBold, 1.4, Palette::softInk);
}

ui::TextStyle pillValue()
{
    return style(13, QFont::Bold, 1.4);
}

ui::TextStyle voicePillName()
{
    return style(12.5, QFont::DemiBold, 1.2);
}

ui::TextStyle hint()
{
    return style(12.5, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle tutorCardName()
{
    // Untracked like displayHeading(), since it does not pass through serifTitle().
    return style(24, QFont::Normal, 1.4);
}

ui::TextStyle tutorCardDescription()
{
    return style(13.5, QFont::Normal, 1.5, Palette::mutedInk);
}

ui::TextStyle tutorStyleLabel()
{
    // The small tutor labels track at 0.04 of their size: 11.5 x 0.04 = 0.46 here and 10.5 x 0.04
    // = 0.42 in tutorBadge(). Recompute the number when a size changes.
    return style(11.5, QFont::DemiBold, 1.4, Palette::warmAccent, 0.46);
}

ui::TextStyle tutorBadge()
{
    return style(10.5, QFont::Bold, 1.4, Palette::warmAccent, 0.42);
}

ui::TextStyle identityName()
{
    return style(15, QFont::Bold, 1.4);
}

ui::TextStyle identityDescription()
{
    return style(12.5, QFont::Normal, 1.4, Palette::mutedInk);
}

ui::TextStyle trainingBadge()
{
    // The one style here coloured with Palette::paper, so it needs a background that stands out
    // from paper. Its tracking is again 0.04 of the size, 11 x 0.04 = 0.44.
    return style(11, QFont::Bold, 1.4, Palette::paper, 0.44);
}

ui::TextStyle badgeLabel()
{
    return style(11, QFont::Bold, 1.5);
}

ui::TextStyle tagLabel()
{
    return style(10.5, QFont::Bold, 1.4, Palette::warmAccent);
}

ui::TextStyle advertisementLabel()
{
    // Wider tracking than the other small labels: a tenth of the size, 11 x 0.1 = 1.1.
    return style(11, QFont::Bold, 1.4, Palette::softInk, 1.1);
}

ui::TextStyle wordmark()
{
    // The widest tracking in these styles, 21 x 0.12 = 2.52. Ink is named only because the
    // tracking argument comes after the colour.
    return style(21, QFont::Normal, 1.4, Palette::ink, 2.52);
}

ui::TextStyle checklistMark()
{
    return style(11, QFont::Bold, 0);
}

} // namespace kelmora::TextStyles
