#include "app/entry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kelmora {

void startApp(engine::Messenger& /*messenger*/, QWidget& view)
{
    auto* layout = new QVBoxLayout(&view);
    auto* placeholder = new QLabel(QStringLiteral("Kelmora"), &view);
    placeholder->setObjectName(QStringLiteral("application-placeholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
}

} // namespace kelmora
