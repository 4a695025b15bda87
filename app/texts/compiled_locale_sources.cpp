#include "app/texts/compiled_locale_sources.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <memory>

namespace kelmora {

namespace {

std::unique_ptr<const LocaleSource> readSource(const QString& locale)
{
    const QString fileName = locale + QStringLiteral(".arb");
    QFile file(QString::fromUtf16(compiledLocaleSourcesFolder) + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto source = std::make_unique<const LocaleSource>(LocaleSource::parse(fileName, file.readAll()));
    for (const LocaleSourceIssue& issue : source->issues())
        qWarning().noquote() << "Locale source fault:" << issue.toString();
    return source;
}

} // namespace

const LocaleSource* compiledLocaleSource(const QString& locale)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const LocaleSource>> sources;
    const QMutexLocker lock(&mutex);
    auto found = sources.constFind(locale);
    if (found == sources.constEnd())
        found = sources.insert(locale, std::shared_ptr<const LocaleSource>(readSource(locale)));
    return found->get();
}

QStringList textFallbackChain(const QString& locale)
{
    QStringList chain{locale};
    const qsizetype variantMark = locale.indexOf(u'_');
    if (variantMark > 0)
        chain.append(locale.left(variantMark));
    if (!chain.contains(u"en"))
        chain.append(QStringLiteral("en"));
    return chain;
}

} // namespace kelmora
