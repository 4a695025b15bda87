/*
 * Reads the destination out of captured output by searching backwards from the first frame's line.
 */
#include "tests/support/startup_log.h"

namespace kelmora::test {

QByteArray destinationOfFirstFrame(const QByteArray& output)
{
    static const QByteArray line = "kelmora.startup: destination ";
    const qsizetype frame = output.indexOf(firstFramePaintedLine);
    // Without that line the search starts at the end, so the last destination wins.
    const qsizetype at = output.lastIndexOf(line, frame < 0 ? output.size() : frame);
    if (at < 0)
        return {};
    const qsizetype start = at + line.size();
    return output.mid(start, output.indexOf('\n', start) - start);
}

} // namespace kelmora::test
