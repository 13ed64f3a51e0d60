/*
 * Base behaviour for pictures: assignment that leaves the decision to the source, a transparency
 * flag that fires change events, and file loading and saving through streams. It also keeps a
 * registry of lower-case extensions and factories, which TPicture uses to pick the graphic class
 * for a file.
 */
#include "platform/graphic.h"

#include <map>
#include <utility>

#include "platform/exceptions.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace norvaldi {

void TPersistent::Assign(const TPersistent* source) {
    if (source == nullptr) throw EConvertError(ErrorFacts(ErrorKind::AssignNil, {ClassName()}));
    // The source decides what it can copy; a class that does not override AssignTo ends in the
    // incompatible error below.
    source->AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
    throw EConvertError(ErrorFacts(ErrorKind::AssignIncompatible, {ClassName(), dest.ClassName()}));
}

void TGraphic::SetTransparent(bool transparent) {
    // Setting the same value again fires no change event.
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Changed();
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

// A picture the encoder refuses part-way leaves a file of that name as it was.
void TGraphic::SaveToFile(const std::string& fileName) const {
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    file.Commit();
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

namespace {

struct TFileFormat {
    std::string Description;
    TGraphicFactory Factory;
};

// Keys are lower-case extensions without the dot.
std::map<std::string, TFileFormat>& FileFormats() {
    // Created on first call, so it exists whenever a registration runs, even one made during
    // another file's static initialisation.
    static std::map<std::string, TFileFormat> formats;
    return formats;
}

std::string FormatKey(const std::string& extension) {
    // One leading dot is stripped and ASCII letters are lowered, so ".PNG" and "png" both give
    // "png".
    return LowerCase(!extension.empty() && extension.front() == '.' ? extension.substr(1) : extension);
}

}  // namespace

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string extension = ExtractFileExt(fileName);
    const auto format = FileFormats().find(FormatKey(extension));
    if (format == FileFormats().end())
        throw EInvalidGraphic(ErrorFacts(ErrorKind::UnknownPictureExtension, {extension}));
    std::unique_ptr<TGraphic> graphic = format->second.Factory();
    // The new graphic is stored only after it has loaded; a throw leaves the previous graphic in
    // place.
    graphic->LoadFromFile(fileName);
    graphic_ = std::move(graphic);
}

void TPicture::SaveToFile(const std::string& fileName) const {
    // With no graphic held, nothing is written and no file is created.
    if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
    FileFormats()[FormatKey(extension)] = TFileFormat{description, std::move(factory)};
}

void TPicture::UnregisterFileFormat(const std::string& extension) { FileFormats().erase(FormatKey(extension)); }

std::string TPicture::FileFormatDescription(const std::string& extension) {
    const auto format = FileFormats().find(FormatKey(extension));
    return format == FileFormats().end() ? std::string() : format->second.Description;
}

}  // namespace norvaldi
