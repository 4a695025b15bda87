#include "app/texts/learner_typography.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariant>
#include <QWidget>

namespace kelmora {

namespace {

struct SystemFace {
    QString display;
    QString text;
    QStringList fallback;
};

const QString& instrumentSans()
{
    static const QString family = QStringLiteral("Instrument Sans");
    return family;
}

const QStringList& ownFallback()
{
    static const QStringList fallback{QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")};
    return fallback;
}

QString tableKey(const Locale& locale)
{
    if (locale.languageCode() == u"zh" && locale.scriptCode() == QStringLiteral("Hant"))
        return QStringLiteral("zh_Hant");
    return locale.languageCode();
}

const SystemFace* systemFaceOf(const Locale& locale)
{
    static const QHash<QString, SystemFace> faces{
        {QStringLiteral("el"),
         {QStringLiteral("SF Pro Display"), QStringLiteral("SF Pro Text"), {QStringLiteral("Helvetica Neue")}}},
        {QStringLiteral("vi"),
         {QStringLiteral("SF Pro Display"), QStringLiteral("SF Pro Text"), {QStringLiteral("Helvetica Neue")}}},
        // Han characters take the shapes of the first face that has them: each CJK language
        // names its own Noto face, never the system's default one.
        {QStringLiteral("ja"),
         {QStringLiteral("Hiragino Sans"),
          QStringLiteral("Hiragino Sans"),
          {QStringLiteral("Hiragino Kaku Gothic ProN"), QStringLiteral("Noto Sans CJK JP")}}},
        {QStringLiteral("zh"),
         {QStringLiteral("PingFang SC"), QStringLiteral("PingFang SC"), {QStringLiteral("Noto Sans CJK SC")}}},
        {QStringLiteral("zh_Hant"),
         {QStringLiteral("PingFang TC"), QStringLiteral("PingFang TC"), {QStringLiteral("Noto Sans CJK TC")}}},
        {QStringLiteral("ko"),
         {QStringLiteral("Apple SD Gothic Neo"),
          QStringLiteral("Apple SD Gothic Neo"),
          {QStringLiteral("Noto Sans CJK KR")}}},
        {QStringLiteral("th"), {QStringLiteral("Thonburi"), QStringLiteral("Thonburi"), {}}},
        {QStringLiteral("hi"), {QStringLiteral("Kohinoor Devanagari"), QStringLiteral("Kohinoor Devanagari"), {}}},
    };
    const auto found = faces.constFind(tableKey(locale));
    return found == faces.constEnd() ? nullptr : &*found;
}

// The font's size as the style gives it, 14 when it gives none.
double sizeOf(const QFont& style)
{
    if (style.pixelSize() > 0)
        return style.pixelSize();
    return style.pointSizeF() > 0 ? style.pointSizeF() : 14;
}

QFont withFamilies(QFont font, const QString& family, const QStringList& fallback)
{
    font.setFamilies(QStringList{family} + fallback);
    return font;
}

constexpr char typographyProperty[] = "kelmoraTypographyLocale";

} // namespace

QString LearnerFontFamilies::sansFamily(const Locale& locale, double fontSize)
{
    const SystemFace* face = systemFaceOf(locale);
    if (!face)
        return instrumentSans();
    return fontSize >= 20 ? face->display : face->text;
}

QStringList LearnerFontFamilies::sansFallback(const Locale& locale)
{
    const SystemFace* face = systemFaceOf(locale);
    return face ? face->fallback : ownFallback();
}

bool LearnerFontFamilies::usesSystemFace(const Locale& locale)
{
    return systemFaceOf(locale) != nullptr;
}

ThemeFont themeFontFor(const Locale& locale)
{
    return ThemeFont{LearnerFontFamilies::sansFamily(locale), LearnerFontFamilies::sansFallback(locale)};
}

Typography::Typography(Locale locale)
    : locale_(std::move(locale))
{
}

Typography Typography::of(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        const QVariant locale = widget->property(typographyProperty);
        if (locale.isValid()) {
            const QStringList codes = locale.toStringList();
            return Typography(Locale(codes.value(0), codes.value(1), codes.value(2)));
        }
    }
    return Typography(Locale(QStringLiteral("pl")));
}

void Typography::setFor(QWidget* widget, const Typography& typography)
{
    const Locale& locale = typography.locale();
    const bool changes = Typography::of(widget).locale() != locale;
    widget->setProperty(typographyProperty,
                        QStringList{locale.languageCode(), locale.scriptCode().value_or(QString()),
                                    locale.countryCode().value_or(QString())});
    if (!changes)
        return;
    QEvent change(changeEventType());
    QCoreApplication::sendEvent(widget, &change);
    for (QWidget* below : widget->findChildren<QWidget*>())
        QCoreApplication::sendEvent(below, &change);
}

QEvent::Type Typography::changeEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QFont Typography::sans(const QFont& style) const
{
    return withFamilies(style, LearnerFontFamilies::sansFamily(locale_, sizeOf(style)),
                        LearnerFontFamilies::sansFallback(locale_));
}

QFont Typography::serif(const QFont& style) const
{
    if (LearnerFontFamilies::usesSystemFace(locale_)) {
        QFont font = sans(style);
        font.setWeight(QFont::Medium);
        return font;
    }
    QFont font = withFamilies(style, QStringLiteral("Instrument Serif"), ownFallback());
    font.setWeight(QFont::Normal);
    return font;
}

QFont Typography::english(const QFont& style, bool serif)
{
    return withFamilies(style, serif ? QStringLiteral("Instrument Serif") : instrumentSans(), ownFallback());
}

} // namespace kelmora
