#include "ui/DirectoryEncryptTask.h"

#include "engine/File.h"
#include "engine/Ostrana.h"
#include "engine/SameFileError.h"
#include "engine/SharedOutput.h"
#include "ui/FilePaths.h"
#include "ui/OstranaGUI.h"
#include "ui/StandardOutput.h"
#include "ui/TextEncoder.h"
#include "ui/VideoNames.h"

#include <QStringList>

#include <stdexcept>
#include <unordered_set>

namespace {

using Paths = std::vector<std::filesystem::path>;

// More than this would not fit on the screen when the names are long.
constexpr std::size_t MAX_OUTPUTS_NAMED = 3;
constexpr std::size_t MAX_SOURCES_NAMED = 7;

bool isVideoFile(const std::filesystem::path& entry)
{
    return VideoNames::hasVideoExtension(entry) && File::isRegular(entry);
}

std::unordered_set<FileIdentity> videoIdentities(const Paths& entries)
{
    std::unordered_set<FileIdentity> identities;
    for (const auto& entry : entries) {
        if (const auto identity = isVideoFile(entry) ? File::identityOf(entry) : std::nullopt)
            identities.insert(*identity);
    }
    return identities;
}

// "a.kvz（a.mp4、a.avi）"
QString describe(const SharedOutput& shared)
{
    QStringList names;
    for (std::size_t i = 0; i < shared.sources.size() && i < MAX_SOURCES_NAMED; ++i)
        names << FilePaths::nameOf(shared.sources[i]);
    if (shared.sources.size() > MAX_SOURCES_NAMED)
        names << QStringLiteral("……");
    return QStringLiteral("%1（%2）").arg(FilePaths::nameOf(shared.output), names.join(u'、'));
}

// A video whose copy was overwritten must not be reported as done: its owner may delete it next.
void failIfOutputsAreShared(const Paths& encrypted)
{
    const std::vector<SharedOutput> shared = SharedOutput::findAmong(encrypted);
    if (shared.empty())
        return;
    QStringList lines;
    for (std::size_t i = 0; i < shared.size() && i < MAX_OUTPUTS_NAMED; ++i)
        lines << describe(shared[i]);
    if (shared.size() > MAX_OUTPUTS_NAMED)
        lines << QStringLiteral("……共 %1 个输出文件").arg(shared.size());
    throw std::runtime_error("多个源文件对应同一个输出文件：" + lines.join(u'\n').toStdString());
}

} // namespace

DirectoryEncryptTask::DirectoryEncryptTask(OstranaGUI* owner, Paths listing, KeyBytes keyBytes,
                                           IvBytes ivBytes)
    : window(owner), files(std::move(listing)), key(std::move(keyBytes)), iv(std::move(ivBytes))
{
}

void DirectoryEncryptTask::doInBackground()
{
    // Known in advance, because a link can lead an output to a video later in the listing.
    const std::unordered_set<FileIdentity> sources = videoIdentities(files);

    Paths encrypted;
    for (const auto& entry : files) {
        if (!isVideoFile(entry))
            continue;
        const std::filesystem::path output = Ostrana::getEncryptedFile(entry);
        if (const auto existing = File::identityOf(output); existing && sources.count(*existing))
            throw SameFileError(output);
        Ostrana::encryptFile(entry, output, key.bytes, iv.bytes);
        encrypted.push_back(entry);
        publish(entry);
    }
    failIfOutputsAreShared(encrypted);
}

void DirectoryEncryptTask::process(const Paths& batch)
{
    const QString line = QStringLiteral("已加密: %1\r\n").arg(FilePaths::nameOf(batch.back()));
    StandardOutput::write(TextEncoder::toCodePage936(line).toStdString());
}

void DirectoryEncryptTask::done()
{
    window->completeConversion(failure(), QStringLiteral("完成"),
                               QStringLiteral("目录下所有视频文件加密完成！"));
}
