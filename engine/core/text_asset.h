#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A named text shipped with the application (configuration scripts, language files).
// Scene builders load one from the assets folder or make one from a string.
class TextAsset {
  public:
    TextAsset() = default;
    TextAsset(std::string name, std::string text)
        : name_(std::move(name)), text_(std::move(text)) {}

    // Reads assets/<relativePath>; the name is the file name without its extension.
    // A missing or unreadable file logs an error and gives std::nullopt.
    static std::optional<TextAsset> load(std::string_view relativePath);

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }

  private:
    std::string name_;
    std::string text_;
};

// The assets folder and reading files from it.
class Assets {
  public:
    // The folder, found once: setFolder's path; else $ARCADE_ASSETS_DIR; else an "assets"
    // folder beside the executable or in one of its parent folders; else
    // $ARCADE_SOURCE_DIR/assets; else the fallback the executable registered.
    static std::string folder();
    static void setFolder(std::string path);
    static void setFallbackFolder(std::string path);

    // Whole file as text (a leading UTF-8 byte-order mark dropped). The path is relative
    // to the assets folder and may not leave it ("..", absolute paths); a bad path or a
    // missing file logs an error and gives std::nullopt.
    static std::optional<std::string> readText(std::string_view relativePath);
    // Full path of an asset (no check that it exists); empty for a path that would leave
    // the folder.
    static std::string path(std::string_view relativePath);
};

}  // namespace engine
