#include "ui/FileEncryptTask.h"

#include "ui/FilePaths.h"
#include "engine/Ostrana.h"
#include "ui/OstranaGUI.h"

FileEncryptTask::FileEncryptTask(OstranaGUI* window, std::filesystem::path source,
                                 std::filesystem::path target, std::vector<std::uint8_t> keyBytes,
                                 std::vector<std::uint8_t> ivBytes)
    : window_(window), sourceFile(std::move(source)), targetFile(std::move(target)),
      key(std::move(keyBytes)), iv(std::move(ivBytes))
{
}

void FileEncryptTask::doInBackground()
{
    Ostrana::encryptFile(sourceFile, targetFile, key, iv);
}

void FileEncryptTask::done()
{
    window_->completeConversion([this] { get(); }, QStringLiteral("成功"), [this] {
        return QStringLiteral("文件加密成功！\n输出路径：") +
               FilePaths::toText(std::filesystem::absolute(targetFile));
    });
}
