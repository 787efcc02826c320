#include "ui/FileEncryptTask.h"

#include "engine/File.h"
#include "engine/Ostrana.h"
#include "ui/FilePaths.h"
#include "ui/OstranaGUI.h"

FileEncryptTask::FileEncryptTask(OstranaGUI* owner, std::filesystem::path source,
                                 std::filesystem::path target, KeyBytes keyBytes, IvBytes ivBytes)
    : window(owner), sourceFile(std::move(source)), targetFile(std::move(target)),
      key(std::move(keyBytes)), iv(std::move(ivBytes))
{
}

void FileEncryptTask::doInBackground()
{
    Ostrana::encryptFile(sourceFile, targetFile, key.bytes, iv.bytes);
}

void FileEncryptTask::done()
{
    const QString output = FilePaths::toText(File::absolute(targetFile));
    window->completeConversion(failure(), QStringLiteral("成功"),
                               QStringLiteral("文件加密成功！\n输出路径：") + output);
}
