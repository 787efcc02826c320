#include "ui/DirectoryEncryptTask.h"

#include "ui/FilePaths.h"
#include "engine/Ostrana.h"
#include "ui/OstranaGUI.h"
#include "ui/StandardOutput.h"
#include "ui/TextEncoder.h"
#include "ui/VideoFileFilter.h"

#include <system_error>

DirectoryEncryptTask::DirectoryEncryptTask(OstranaGUI* window,
                                           std::vector<std::filesystem::path> listing,
                                           std::vector<std::uint8_t> keyBytes,
                                           std::vector<std::uint8_t> ivBytes)
    : window_(window), files(std::move(listing)), key(std::move(keyBytes)), iv(std::move(ivBytes))
{
}

void DirectoryEncryptTask::doInBackground()
{
    for (const auto& entry : files) {
        // Gone, or no longer a regular file, since the listing was taken: skip without a trace.
        std::error_code error;
        if (!std::filesystem::is_regular_file(entry, error))
            continue;
        if (!VideoFileFilter::hasVideoExtension(entry))
            continue;
        Ostrana::encryptFile(entry, Ostrana::getEncryptedFile(entry), key, iv);
        publish(entry);
    }
}

QByteArray DirectoryEncryptTask::progressLine(const std::filesystem::path& file)
{
    return TextEncoder::toCodePage936(QStringLiteral("已加密: ") +
                                      FilePaths::toText(file.filename())) +
           QByteArrayLiteral("\r\n");
}

void DirectoryEncryptTask::process(const std::vector<std::filesystem::path>& batch)
{
    StandardOutput::write(progressLine(batch.back()));
}

void DirectoryEncryptTask::done()
{
    window_->completeConversion([this] { get(); }, QStringLiteral("完成"),
                                [] { return QStringLiteral("目录下所有视频文件加密完成！"); });
}
