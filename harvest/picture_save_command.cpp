#include "picture_save_command.h"

#include "app_error.h"
#include "new_folder.h"
#include "save_results.h"
#include "webp_to_jpeg.h"

#include <QDir>
#include <QFileInfo>

PictureSaveCommand::PictureSaveCommand(Network& network, PictureSaveCalls calls)
    : network_(network), calls_(std::move(calls))
{
}

void PictureSaveCommand::run(const PictureSaveRequest& request)
{
    // A folder of this save's own: one made in the same second as another save's takes "-2", "-3"….
    const QString wantedFolder = SaveFolderPath(request.chosenFolder, request.now);
    const QString saveFolder = MakeNewFolder(wantedFolder);
    if (saveFolder.isEmpty())
        throw AppError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(wantedFolder)));

    const QList<SaveJob> jobs = NumberedSaveJobs(request.addresses, saveFolder,
                                                 request.settings.saveByRealType ? SaveNaming::ByRealType : SaveNaming::ByAddress);
    const QList<SavedPicture> saved = SavePictures(network_, jobs, request.source, calls_.progress);
    const bool cancelled = calls_.cancelled();
    // Named by its address, a WebP picture stands under any of the names; by its real type, under
    // ".webp": the conversion knows it by its bytes.
    const int tooLargeWebps = request.settings.webpToJpg && !cancelled ? ConvertSavedWebps(saved) : 0;
    const int listRows = int(request.addresses.size());
    const QString summary = SaveMessage(saved, request.addresses.size() - jobs.size(), tooLargeWebps);
    // The folder this save made goes when nothing was written into it (rmdir takes only an empty
    // one); one with pictures opens as always.
    QDir().rmdir(saveFolder);
    calls_.tell(SaveClosingMessage(saved, listRows, summary, saveFolder, cancelled));
    if (QFileInfo::exists(saveFolder))
        calls_.openFolder(saveFolder);
}
