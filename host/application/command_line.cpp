#include "host/application/command_line.h"

namespace kelmora::host {

CommandLine::CommandLine(QStringList arguments)
    : arguments_(std::move(arguments))
{
}

CommandLine CommandLine::fromMain(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return CommandLine(std::move(arguments));
}

QStringList CommandLine::switchCandidates() const
{
    return arguments_.mid(1);
}

bool CommandLine::contains(QStringView wholeSwitch) const
{
    const QStringList candidates = switchCandidates();
    return std::any_of(candidates.begin(), candidates.end(),
                       [wholeSwitch](const QString& argument) { return argument == wholeSwitch; });
}

bool CommandLine::containsPrefix(QStringView prefixSwitch) const
{
    return firstValueOf(prefixSwitch).has_value();
}

QStringList CommandLine::valuesOf(QStringView prefixSwitch) const
{
    QStringList values;
    for (const QString& argument : switchCandidates()) {
        if (argument.startsWith(prefixSwitch))
            values << argument.mid(prefixSwitch.size());
    }
    return values;
}

std::optional<QString> CommandLine::firstValueOf(QStringView prefixSwitch) const
{
    const QStringList values = valuesOf(prefixSwitch);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

} // namespace kelmora::host
