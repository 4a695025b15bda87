#pragma once

#include "app/texts/message_pattern.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelmora {

// A fault of a locale source, named by file, key and reason.
struct LocaleSourceIssue {
    QString file;
    QString key; // empty for a fault of the whole file
    QString reason;

    QString toString() const;
};

// One locale's texts as written in its source file (app/texts/locales/<locale>.arb), a JSON
// object of this form:
//   "@@locale": "<locale>"              the file's locale, equal to the file name
//   "<key>": "<message>"                the text of a key, in the syntax of MessagePattern
//   "@<key>": { "description": ... }    notes for translators, not read by the app
// A faulty entry is left out and reported in issues(); the app then shows the text the
// locale falls back to.
class LocaleSource {
public:
    static LocaleSource parse(const QString& fileName, QByteArrayView bytes);

    const QString& fileName() const noexcept { return fileName_; }
    const QString& declaredLocale() const noexcept { return declaredLocale_; }
    const QList<LocaleSourceIssue>& issues() const noexcept { return issues_; }

    // The keys with a usable text, in file order.
    const QStringList& keys() const noexcept { return keys_; }
    bool contains(QStringView key) const;
    const MessagePattern* pattern(QStringView key) const;
    // The text as written, for checks of its literal form.
    QString sourceText(QStringView key) const;

private:
    struct Entry {
        QString source;
        MessagePattern pattern;
    };

    QString fileName_;
    QString declaredLocale_;
    QStringList keys_;
    QHash<QString, Entry> entries_;
    QList<LocaleSourceIssue> issues_;
};

} // namespace kelmora
