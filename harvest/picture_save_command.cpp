#include "picture_save_command.h"

#include "app_error.h"
#include "new_folder.h"
#include "save_results.h"
#include "webp_to_jpeg.h"

#include <QDir>
#include <QFileInfo>

PictureSaveCommand::PictureSaveCommand(Network& network, PictureSaveCalls calls, CancelScope& cancel, Fail fail,
                                       QObject* parent)
    : AsyncCommand(cancel, std::move(fail), parent), network_(network), calls_(std::move(calls))
{
}

PictureSaveCommand::~PictureSaveCommand() = default;

void PictureSaveCommand::start(const PictureSaveRequest& request)
{
    step([&] {
        request_ = request;
        // A folder of this save's own: one made in the same second as another save's takes "-2", "-3"….
        const QString wantedFolder = SaveFolderPath(request.chosenFolder, request.now);
        folder_ = MakeNewFolder(wantedFolder);
        if (folder_.isEmpty())
            throw AppError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(wantedFolder)));

        const QList<SaveJob> jobs = NumberedSaveJobs(request.addresses, folder_,
                                                     request.settings.saveByRealType ? SaveNaming::ByRealType : SaveNaming::ByAddress);
        jobs_ = jobs.size();
        save_ = SaveStream::Pictures(
            network_, jobs, request.source, calls_.progress,
            [this](const QList<SavedPicture>& pictures) { step([&] { saved(pictures); }); }, StoreUse::Keep,
            &cancelScope());
    });
}

void PictureSaveCommand::saved(const QList<SavedPicture>& saved)
{
    const bool wasCancelled = cancelled();
    // Named by its address, a WebP picture stands under any of the names; by its real type, under
    // ".webp": the conversion knows it by its bytes.
    const int tooLargeWebps = request_.settings.webpToJpg && !wasCancelled ? ConvertSavedWebps(saved) : 0;
    const int listRows = int(request_.addresses.size());
    const QString summary = SaveMessage(saved, request_.addresses.size() - jobs_, tooLargeWebps);
    // The folder this save made goes when nothing was written into it (rmdir takes only an empty
    // one); one with pictures opens as always.
    QDir().rmdir(folder_);
    calls_.tell(SaveClosingMessage(saved, listRows, summary, folder_, wasCancelled));
    if (QFileInfo::exists(folder_))
        calls_.openFolder(folder_);
    end(wasCancelled ? CommandEnd::Cancelled : CommandEnd::Done);
}
