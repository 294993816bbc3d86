#pragma once

#include "async_command.h"
#include "download.h"

#include <QString>

#include <functional>
#include <memory>

class Network;

// One picture saved into the file the user chose (保存图片… of the preview panes' menu), through
// the program's downloader. A failure, or a cancel before the picture stood whole, is told with
// the file's name; the file is then left as it was.
class PictureFileCommand final : public AsyncCommand {
    Q_OBJECT

public:
    // tell: shows a message in the informational box.
    PictureFileCommand(Network& network, std::function<void(const QString&)> tell, CancelScope& cancel, Fail fail,
                       QObject* parent = nullptr);
    ~PictureFileCommand() override;

    void start(const QString& address, const QString& target);

private:
    Network& network_;
    const std::function<void(const QString&)> tell_;
    std::unique_ptr<SaveStream> save_;
};
