// The measures, one function each; every one prints its rows of the table.
#pragma once

namespace bench {

void coldStart();
void firstKey();
void replaceText();
void loadAndSave();
void followFolder();
void saveAndUpdate();
void peakMemory();
void wholeMemory();
void oneLinePage();
void draftKeeping();
void livePreview();
void liveMemory();
void sourceMap();
void pageChecks();
void followDisk();
void watchManyFiles();

} // namespace bench
