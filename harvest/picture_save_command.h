#pragma once

#include "async_command.h"
#include "download.h"
#include "harvest_settings.h"
#include "picture_source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Network;

// What the save needs of the window around it; every one of them is set.
struct PictureSaveCalls {
    std::function<void(int done, int total)> progress;
    // The closing message.
    std::function<void(const QString&)> tell;
    // Opens the folder the save made, once it holds pictures.
    std::function<void(const QString& folder)> openFolder;
};

// What a save is given when it starts: the folder the user chose, the list's addresses and the
// page they came from, the settings, and the time that names the save's folder.
struct PictureSaveRequest {
    QString chosenFolder;
    QStringList addresses;
    PictureSource source;
    HarvestSettings settings;
    QDateTime now;
};

// The save (保存图片): every listed picture into a folder of its own below the chosen one, named by
// the time ("-2", "-3"… for a second save in the same second). Each row's file takes the
// extension that its address names, whatever type of picture it holds, and a row whose address
// names none is skipped; with the setting, every row is tried and takes the type its bytes show.
// Bytes that are plainly no picture are never saved. WebP pictures become JPEGs with that setting.
// The closing message tells what was saved, what failed and why; a folder left empty goes.
//
// It ends as Failed when the save's folder cannot be made, as Cancelled when the user cancelled
// it (the message then tells what was saved before), and as Done otherwise.
class PictureSaveCommand final : public AsyncCommand {
    Q_OBJECT

public:
    PictureSaveCommand(Network& network, PictureSaveCalls calls, CancelScope& cancel, Fail fail,
                       QObject* parent = nullptr);
    ~PictureSaveCommand() override;

    void start(const PictureSaveRequest& request);

private:
    void saved(const QList<SavedPicture>& saved);

    Network& network_;
    const PictureSaveCalls calls_;
    PictureSaveRequest request_;
    QString folder_;
    qsizetype jobs_ = 0;
    std::unique_ptr<SaveStream> save_;
};
