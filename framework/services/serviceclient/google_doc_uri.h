#pragma once

#include <string>
#include <vector>

// One spreadsheet for a tool to read: its identifier and the tabs to read, each a numeric
// sheet id or a tab title. name and publishedDoc are carried for the tools.
struct GoogleDocUri {
    std::string name;
    std::string googleDocID;
    bool publishedDoc = false;
    std::vector<std::string> sheetIds{"0"};
};
