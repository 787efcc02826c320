#pragma once

#include <QFileDialog>

#include <filesystem>
#include <optional>

class VideoFileFilter;

// The dialog behind both choose buttons. Unlike a plain QFileDialog it starts afresh every time,
// changes no file and leaves no record of where the user has been.
class SourceChooser : public QFileDialog {
public:
    // The approved path; none on any other outcome. Takes ownership of the filter.
    static std::optional<std::filesystem::path>
    choose(QWidget* parent, const QString& title, FileMode mode, VideoFileFilter* filter = nullptr);

protected:
    // Stays open unless there is exactly one path to approve.
    void accept() override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SourceChooser(QWidget* parent, const QString& title, FileMode mode);

    void offerFileTypes(VideoFileFilter* filter);
    void forgetVisits();
    void keepSelectionAsShown();
};
