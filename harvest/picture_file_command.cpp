/*
 * Saves one picture to a file by running a SaveStream with a single job, and speaks up only when
 * the picture was not saved.
 */
#include "picture_file_command.h"

#include <QDir>

PictureFileCommand::PictureFileCommand(Network& network, std::function<void(const QString&)> tell, CancelScope& cancel,
                                       Fail fail, QObject* parent)
    : AsyncCommand(cancel, std::move(fail), parent), network_(network), tell_(std::move(tell))
{
}

PictureFileCommand::~PictureFileCommand() = default;

void PictureFileCommand::start(const QString& address, const QString& target)
{
    step([&] {
        save_ = SaveStream::Files(
            network_, {DownloadJob{address, target}}, {}, {},
            [this, target](const QList<SavedPicture>& saved) {
                step([&] {
                    // value(0) gives a default entry for an empty list, where [0] would be out of
                    // range. A failed save still ends as Done, since the message reports it.
                    if (saved.value(0).status != SaveStatus::Saved)
                        tell_(QStringLiteral("图片保存失败：%1").arg(QDir::toNativeSeparators(target)));
                    end(cancelled() ? CommandEnd::Cancelled : CommandEnd::Done);
                });
            },
            StoreUse::Keep, BodyKind::Picture, &cancelScope());
    });
}
