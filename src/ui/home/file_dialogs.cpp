#include "ui/home/file_dialogs.h"

#include "ui/home/native_file_dialogs.h"

namespace korvell {

namespace {
FileDialogs* installed = nullptr;
} // namespace

FileDialogs& FileDialogs::current()
{
    static NativeFileDialogs native;
    return installed ? *installed : native;
}

void FileDialogs::setCurrent(FileDialogs* dialogs) { installed = dialogs; }

} // namespace korvell
