#pragma once
// Sub-reports: a sub-report object on a band shows another design page inside that band. The
// page is first built in recording mode, which runs its whole data loop and records what it
// would show; the recording is then played back into the prepared pages below the band's top,
// continuing on new pages for as long as it needs. Sub-reports side by side play in turn on
// each page; a sub-report inside a sub-report continues when its holder's page continues.
namespace quarnel {

class TjqBand;
class TjqPageBuilder;

// Records every visible sub-report of band from its object index first on and places each at
// its object's position.
void InitSubReports(TjqBand* band, int first);
// Plays the recorded sub-reports of band until all are done (new pages as needed), then moves
// the page's CurY below the lowest of them and the band.
void ReplaySubReports(TjqBand* band);
// Plays a sub-report page's play list from PlayPosition on; true when it needs a new page.
bool PlayBands(TjqPageBuilder* page);

}  // namespace quarnel
