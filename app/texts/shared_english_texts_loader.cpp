#include "app/texts/shared_english_texts_loader.h"

#include "app/texts/shared_english_texts.h"
#include "base/file_read.h"

namespace kelmora {

QCoro::Task<void> loadSharedEnglishTexts(QDir bundle)
{
    const QString path = bundle.filePath(QStringLiteral("assets/texts/shared_english_texts.arb"));
    const QByteArray source = co_await readRequiredFile(path);
    installSharedEnglishTexts(SharedEnglishTexts::parse(source));
}

} // namespace kelmora
