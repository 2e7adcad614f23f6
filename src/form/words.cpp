/*
 * Holds the page's texts in German and English and helps to make finished lines from them. Word
 * finds a row by its key in the language that PageLanguage settles on, and FillPlaces puts values
 * where the text has names in braces; a number can go through GroupedNumber first to get that
 * language's separators. The table is constant and no function keeps any state between calls, so
 * they can be called in any order.
 */
#include "form/words.h"

#include <array>

#include "form/form_rules.h"

namespace rechtecke {

namespace {

// The window's own texts stand in the German column as the window shows
// them.
constexpr std::array kWords{
    // The window's panel.
    TWord{"create", kCreateCaption, "Create squares"},
    TWord{"remove", kDeleteCaption, "Delete squares"},
    TWord{"area", kAreaCaption, "min. overlap area:"},
    TWord{"areaName", kAreaName, "min. overlap area"},
    TWord{"statusName", kStatusName, "Status"},
    TWord{"statusReady", kStatusReady, "Ready"},
    TWord{"statusRunning", kStatusRunning, "Optimising ..."},
    TWord{"statusStopped", kStatusStopped, "Search stopped"},
    TWord{"statusPaused", "Suche pausiert", "Search paused"},
    TWord{"pictureName", kPictureName, "Picture"},
    TWord{"pictureDescription", kPictureDescription,
          "The best layout of the running search: red squares with a green outline, their "
          "overlaps blue"},
    TWord{"bar0Caption", kParameterCaptions[0], "Squares: "},
    TWord{"bar1Caption", kParameterCaptions[1], "Square size:"},
    TWord{"bar2Caption", kParameterCaptions[2], "Variation width:"},
    TWord{"bar3Caption", kParameterCaptions[3], "Mutation rate:"},
    TWord{"bar0Name", CaptionName(kParameterCaptions[0]), "Squares"},
    TWord{"bar1Name", CaptionName(kParameterCaptions[1]), "Square size"},
    TWord{"bar2Name", CaptionName(kParameterCaptions[2]), "Variation width"},
    TWord{"bar3Name", CaptionName(kParameterCaptions[3]), "Mutation rate"},
    TWord{"bar0Description",
          "Die Anzahl der Quadrate in jeder Anordnung, {min} bis {max}; sie gilt ab dem nächsten "
          "„{create}“.",
          "How many squares every layout holds, {min} to {max}; it takes effect at the next "
          "“{create}”."},
    TWord{"bar1Description",
          "Die halbe Seitenlänge der Quadrate in Pixeln, {min} bis {max}; die nächsten Kinder "
          "bekommen sie sofort, die beste Anordnung behält ihre.",
          "Half the side of the squares in pixels, {min} to {max}; the next children take it at "
          "once, the best layout keeps its own."},
    TWord{"bar2Description",
          "Wie weit eine Mutation ein Quadrat höchstens verschiebt, in Pixeln je Achse, {min} bis "
          "{max}.",
          "How far a mutation shifts a square at most, in pixels along each axis, {min} to "
          "{max}."},
    TWord{"bar3Description",
          "Wie oft, in Prozent, eine Mutation ein Quadrat an einen neuen zufälligen Platz wirft, "
          "statt es zu verschieben, {min} bis {max}.",
          "How often, in percent, a mutation throws a square to a new random place instead of "
          "shifting it, {min} to {max}."},

    // The words beside the picture.
    TWord{"formName", "Rechtecke", "Rechtecke"},
    TWord{"extrasName", "Mehr", "More"},
    TWord{"explainTitle", "Was hier geschieht", "What happens here"},
    TWord{"explain1",
          "Eine Anordnung ist ein Bild mit gleich großen roten Quadraten. Ihre Summe ist die "
          "Fläche, in der sich Quadrate überlappen (blau), in Quadratpixeln, über alle Paare "
          "zusammengezählt. Je kleiner die Summe, desto besser.",
          "A layout is a picture of equal red squares. Its total is the area where squares "
          "overlap (blue), in square pixels, added up over every pair. The smaller the total, the "
          "better."},
    TWord{"methodExplain_ea",
          "Die Suche hält zehn Anordnungen. In jeder Generation wird jede bewertet; die beste "
          "wird gezeigt und unverändert behalten, die neun anderen werden aus ihr neu gezüchtet: "
          "jedes Quadrat wird ein wenig verschoben oder, seltener, an einen neuen Platz geworfen. "
          "So steigt die beste Summe nie.",
          "The search keeps ten layouts. In every generation each is scored; the best is shown "
          "and kept unchanged, the nine others are bred anew from it: every square is shifted a "
          "little or, more rarely, thrown to a new place. So the best total never rises."},
    TWord{"methodExplain_random",
          "Die Zufallssuche wirft in jedem Schritt zehn Anordnungen neu, jedes Quadrat an einen "
          "zufälligen Platz, und bewertet sie; gezeigt wird die beste bisher. Sie lernt nichts aus "
          "dem, was sie fand: so zeigt sie, was die Auswahl der anderen Verfahren bringt.",
          "Random search throws ten layouts anew in every step, every square to a random place, "
          "and scores them; the best so far is shown. It learns nothing from what it found: so it "
          "shows what the other methods' selection adds."},
    TWord{"methodExplain_climb",
          "Beim Bergsteigen (1+1) gibt es nur eine Anordnung. Jeder Zug nimmt ein Quadrat und "
          "verschiebt es um bis zu V oder wirft es, mit der Rate M, an einen neuen Platz. Der Zug "
          "bleibt, wenn die Summe nicht wächst, sonst wird er zurückgenommen. Zehn Züge sind ein "
          "Schritt.",
          "Hill climbing (1+1) holds a single layout. Each move takes one square and shifts it by "
          "up to V or, at the rate M, throws it to a new place. The move stays when the total does "
          "not grow, and is taken back otherwise. Ten moves are a step."},
    TWord{
        "methodExplain_anneal",
        "Simuliertes Abkühlen macht dieselben Züge wie das Bergsteigen, behält aber manchmal auch "
        "einen, der die Summe wachsen lässt: um so eher, je kleiner der Anstieg und je höher die "
        "Temperatur. Die Temperatur sinkt mit jedem Zug und beginnt von vorn, wenn sie kalt ist. "
        "So kommt die Suche aus Sackgassen; gezeigt wird die beste Anordnung bisher.",
        "Simulated annealing makes the moves of hill climbing but sometimes also keeps one that "
        "makes the total grow: the likelier, the smaller the rise and the higher the "
        "temperature. The temperature falls with every move and starts again once it is cold. "
        "So the search gets out of dead ends; the best layout so far is shown."},
    TWord{"explain3",
          "Die Schieber: N ist die Anzahl der Quadrate, S ihre halbe Seitenlänge, V wie weit eine "
          "Verschiebung höchstens reicht, M wie oft (in Prozent) ein Quadrat neu platziert wird.",
          "The bars: N is the number of squares, S half their side, V how far a shift reaches at "
          "most, M how often (in percent) a square is placed anew."},
    TWord{"explain4",
          "Die Suche endet, sobald die beste Summe {target} oder weniger ist: dann gelten die "
          "Quadrate als fast überlappungsfrei. Findet sie das in {budget} Generationen nicht, "
          "hält sie an; das ist ihr Budget.",
          "The search ends as soon as the best total is {target} or less: then the squares count "
          "as almost free of overlaps. If it finds none in {budget} generations, it stops; that "
          "is its budget."},

    // The page's own controls.
    TWord{"language", "Sprache", "Language"},
    TWord{"zoom", "Zoom", "Zoom"},
    TWord{"zoomFit", "Bildschirm füllen", "Fill the screen"},
    TWord{"fullscreen", "Vollbild", "Full screen"},
    TWord{"fullscreenEnd", "Vollbild beenden", "Leave full screen"},
    TWord{"highlight", "Überlappungen hervorheben", "Highlight overlaps"},
    TWord{"savePicture", "Bild speichern (PNG)", "Save the picture (PNG)"},
    TWord{"saveHistory", "Verlauf speichern (CSV)", "Save the history (CSV)"},
    TWord{"copyLink", "Link kopieren", "Copy link"},
    TWord{"linkName", "Link dieser Suche", "Link of this search"},
    TWord{"searchLine",
          "Generation {generation} von höchstens {budget}, Startzustand (Seed) {seed}",
          "Generation {generation} of at most {budget}, start state (seed) {seed}"},
    TWord{"searchLineMethod",
          "{method}: Schritt {generation} von höchstens {budget}, {evaluations} Anordnungen "
          "bewertet, Startzustand (Seed) {seed}",
          "{method}: step {generation} of at most {budget}, {evaluations} layouts scored, start "
          "state (seed) {seed}"},
    TWord{"methodNote",
          "Ein Schritt bewertet zehn Anordnungen, so viele wie eine Generation der Suche des "
          "Fensters. Ein anderes Verfahren beginnt die gezeigte Suche neu, mit denselben Balken "
          "und demselben Startzustand; es nimmt die Balken bei seinem Start.",
          "A step scores ten layouts, as many as a generation of the window's search. Another "
          "method starts the search shown anew, with the same bars and the same start state; it "
          "takes the bars at its start."},
    TWord{"problemFree",
          "N {numbers}, S {size}: eine Anordnung ganz ohne Überlappung gibt es, denn so viele "
          "Quadrate passen als Gitter ins Bild.",
          "N {numbers}, S {size}: a layout without any overlap exists, since that many squares "
          "fit the picture as a grid."},
    TWord{"problemOverlaps",
          "N {numbers}, S {size}: jede Anordnung hat Überlappungen, denn so viele Quadrate passen "
          "nicht als Gitter ins Bild.",
          "N {numbers}, S {size}: every layout has overlaps, since that many squares do not fit "
          "the picture as a grid."},
    TWord{"problemAtLeast",
          "N {numbers}, S {size}: jede Anordnung hat Überlappungen; zusammen sind die Quadrate "
          "größer als das Bild, so ist die Summe mindestens {least}.",
          "N {numbers}, S {size}: every layout has overlaps; together the squares are larger than "
          "the picture, so the total is at least {least}."},
    TWord{"problemUnreachable", "Die Schwelle {target} ist nicht zu erreichen.",
          "The target {target} cannot be reached."},
    TWord{"searchLineIdle", "Startzustand (Seed) der nächsten Suche: {seed}",
          "Start state (seed) of the next search: {seed}"},
    TWord{"noticeWorkers",
          "Dieser Browser startet hier keinen Web Worker: die Suche läuft in Zeitscheiben auf der "
          "Seite und hält an, solange der Tab verborgen ist.",
          "This browser starts no Web Worker here: the search runs in slices of time on the page "
          "and stops while the tab is hidden."},
    TWord{"noticeLink", "Link nicht übernommen: {reason}.", "Link not taken: {reason}."},
    TWord{"noticeBudget",
          "Nach {budget} Generationen nicht fertig: angehalten. „{create}“ beginnt neu.",
          "Not finished after {budget} generations: stopped. “{create}” starts anew."},

    // The guided lesson.
    TWord{"lessonStart", "Lektion", "Lesson"},
    TWord{"lessonName", "Lektion", "Lesson"},
    TWord{"lessonStep", "Lektion, Schritt {step} von {steps}: {title}",
          "Lesson, step {step} of {steps}: {title}"},
    TWord{"lessonBack", "◀ Zurück", "◀ Back"},
    TWord{"lessonNext", "Nächster Schritt ▶", "Next step ▶"},
    TWord{"lessonEnd", "Lektion beenden", "End the lesson"},
    TWord{"lesson1Title", "Eine Anordnung und ihre Summe", "One layout and its total"},
    TWord{"lesson1Text",
          "Sechs Quadrate, zufällig gelegt. Wo sich zwei überlappen, ist es blau, hier gelb "
          "umrandet. Die Summe rechts ist die Fläche aller Überlappungen zusammen, in "
          "Quadratpixeln.",
          "Six squares, placed at random. Where two overlap it is blue, outlined in yellow here. "
          "The total on the right is the area of all overlaps together, in square pixels."},
    TWord{"lesson1Question", "Frage: Wie würdet ihr die Quadrate legen, damit die Summe 0 wird?",
          "Question: how would you place the squares to make the total 0?"},
    TWord{"lesson2Title", "Zufall allein", "Luck alone"},
    TWord{"lesson2Text",
          "Die Zufallssuche würfelt in jedem Schritt zehn neue Anordnungen und merkt sich die "
          "beste. Seht auf die Kurve unter dem Bild: erst fällt sie schnell, dann kaum noch.",
          "Random search throws ten new layouts in every step and remembers the best. Look at "
          "the curve under the picture: it falls fast at first, then hardly at all."},
    TWord{"lesson2Question", "Frage: Warum findet der Zufall allein so selten eine gute Anordnung?",
          "Question: why does luck alone so rarely find a good layout?"},
    TWord{"lesson3Title", "Die beste behalten und aus ihr züchten",
          "Keep the best and breed from it"},
    TWord{"lesson3Text",
          "Die Suche des Fensters behält die beste der zehn Anordnungen (★) und züchtet aus ihr "
          "neun Kinder: jedes Quadrat wird ein wenig verschoben (weiß umrandet sein alter Platz) "
          "oder selten neu geworfen (gelb). Eine Generation in der Sekunde.",
          "The window's search keeps the best of the ten layouts (★) and breeds nine children "
          "from it: every square is shifted a little (its old place outlined in white) or, "
          "rarely, thrown anew (yellow). One generation a second."},
    TWord{"lesson3Question",
          "Frage: Welche Anordnung wird in der nächsten Generation der Elternteil?",
          "Question: which layout becomes the parent in the next generation?"},
    TWord{"lesson4Title", "Was V und M ändern", "What V and M change"},
    TWord{"lesson4Text",
          "Jetzt verschiebt eine Mutation ein Quadrat um bis zu 40 Pixel (V), und jedes fünfte "
          "wird neu geworfen (M 20): viel Gelb und weite Wege in der Population. Stellt V auf "
          "10 und M auf 1 und vergleicht.",
          "Now a mutation shifts a square by up to 40 pixels (V), and every fifth is thrown anew "
          "(M 20): much yellow and long ways in the population. Set V to 10 and M to 1 and "
          "compare."},
    TWord{"lesson4Question", "Frage: Helfen große Schritte oder kleine mehr, und wann?",
          "Question: do big steps or small ones help more, and when?"},
    TWord{"lesson5Title", "Warum die beste nie schlechter wird", "Why the best never gets worse"},
    TWord{"lesson5Text",
          "Die blaue Treppe in der Kurve ist die beste Summe: sie fällt oder bleibt, steigt aber "
          "nie, denn die beste Anordnung geht unverändert in die nächste Generation. Jeder Punkt "
          "ist eine Generation, in der sie fiel.",
          "The blue staircase in the curve is the best total: it falls or stays but never rises, "
          "since the best layout goes on unchanged into the next generation. Each dot is a "
          "generation where it fell."},
    TWord{"lesson5Question",
          "Frage: Ein Lauf allein sagt wenig. Wie vergleicht man zwei Einstellungen gerecht?",
          "Question: one run alone says little. How does one compare two settings fairly?"},
    TWord{"lesson6Title", "Zwei Einstellungen vergleichen", "Comparing two settings"},
    TWord{"lesson6Text",
          "A (V 10, M 1) und B (V 20, M 3) laufen je 30-mal aus denselben Startzuständen; der "
          "Test sagt, ob die eine weniger Generationen braucht. „Nicht unterscheiden“ heißt "
          "nicht „gleich gut“: mit mehr Läufen kann sich ein Unterschied zeigen.",
          "A (V 10, M 1) and B (V 20, M 3) run 30 times each from the same start states; the "
          "test says whether one needs fewer generations. “Cannot tell apart” does not mean "
          "“as good”: more runs may show a difference."},
    TWord{"lesson6Question", "Frage: Was sagt das Urteil hier, und was sagt es nicht?",
          "Question: what does the verdict say here, and what does it not say?"},
    TWord{"lessonVerdict", "Urteil: {verdict}", "Verdict: {verdict}"},

    // The time control.
    TWord{"pause", "Anhalten", "Pause"},
    TWord{"goOn", "Weiter", "Go on"},
    TWord{"step", "Eine Generation", "One generation"},
    TWord{"stepMethod", "Ein Schritt", "One step"},
    TWord{"speed", "Tempo", "Speed"},
    TWord{"speedMax", "so schnell wie möglich", "as fast as possible"},
    TWord{"speedOne", "1 Generation/s", "1 generation/s"},
    TWord{"speedValue", "{speed} Generationen/s", "{speed} generations/s"},

    // The population.
    TWord{"populationSummary", "Population: alle zehn Anordnungen", "Population: all ten layouts"},
    TWord{"populationName", "Population", "Population"},
    TWord{"populationHelp",
          "★ die beste Anordnung, die in die nächste Generation übernommen wird; blau gestrichelt "
          "umrandet das Elternteil, aus dem die anderen gezüchtet wurden. In den Kindern gelb: "
          "Quadrate, die die Mutationsrate an einen neuen Platz warf; rot: Quadrate, die die "
          "Variationsweite nur verschob, weiß umrandet ihr Platz im Elternteil. "
          "In Klammern: wie viel mehr (+) oder weniger (−) Summe als das Elternteil.",
          "★ the best layout, which goes on into the next generation; outlined in blue dashes the "
          "parent the others were bred from. In the children yellow: squares the mutation rate "
          "threw to a new place; red: squares the variation width only shifted, their place in the "
          "parent outlined in white. In brackets: how much more (+) or less (−) total than the "
          "parent."},
    TWord{"populationSummaryMethod", "Population: was das Verfahren hält",
          "Population: what the method holds"},
    TWord{"populationHelpMethod",
          "★ die beste Anordnung bisher, die das große Bild zeigt. Die andere ist die, an der das "
          "Verfahren gerade arbeitet: beim Bergsteigen ist sie stets so gut wie die beste, beim "
          "Abkühlen darf sie schlechter sein, bei der Zufallssuche ist sie die zuletzt gewürfelte.",
          "★ the best layout so far, which the big picture shows. The other is the one the method "
          "works on now: for hill climbing it is always as good as the best, for annealing it may "
          "be worse, for random search it is the one thrown last."},
    TWord{"populationNone", "Noch keine Generation.", "No generation yet."},
    TWord{"populationSeeded",
          "Generation {generation}: die gesäten Anordnungen; die beste ist Anordnung {best} "
          "und wird behalten.",
          "Generation {generation}: the seeded layouts; the best is layout {best} and will be "
          "kept."},
    TWord{"populationBred",
          "Generation {generation}: Elternteil dieser Generation ist Anordnung {parent} (aus der "
          "letzten behalten), die neun anderen sind aus ihr gezüchtet; die beste ist Anordnung "
          "{best} und wird behalten.",
          "Generation {generation}: the parent of this generation is layout {parent} (kept from "
          "the last), the nine others are bred from it; the best is layout {best} and will be "
          "kept."},
    TWord{"populationMethod",
          "Schritt {generation}: Anordnung 1 ist die, an der {method} gerade arbeitet, Anordnung "
          "2 die beste bisher.",
          "Step {generation}: layout 1 is the one {method} works on now, layout 2 the best so "
          "far."},
    TWord{"layoutCurrent", "die gehaltene Anordnung", "the layout held"},
    TWord{"layoutBestSoFar", "die beste bisher", "the best so far"},
    TWord{"layoutName", "Anordnung {number}: Summe {total}, {role}",
          "Layout {number}: total {total}, {role}"},
    TWord{"layoutSeeded", "gesät", "seeded"},
    TWord{"layoutParent", "Elternteil, aus der letzten Generation behalten",
          "parent, kept from the last generation"},
    TWord{"layoutChild", "Kind von Anordnung {parent}", "child of layout {parent}"},
    TWord{"layoutBest", "die beste, wird behalten", "the best, will be kept"},
    TWord{"layoutMore", "{difference} mehr als der Elternteil",
          "{difference} more than the parent"},
    TWord{"layoutLess", "{difference} weniger als der Elternteil",
          "{difference} less than the parent"},
    TWord{"layoutEqual", "so viel wie der Elternteil", "as much as the parent"},

    // The live curve.
    TWord{"historyTitle", "Verlauf", "History"},
    TWord{"curveName",
          "Beste, mittlere und schlechteste Überlagerungsfläche je Generation, logarithmisch, "
          "Schwelle {target} gestrichelt",
          "Best, mean and worst overlap area by generation, logarithmic, target {target} dashed"},
    TWord{"curveX", "Generation", "Generation"},
    TWord{"curveY", "Überlagerungsfläche (log.)", "Overlap area (log.)"},
    TWord{"curveBest", "beste", "best"},
    TWord{"curveMean", "Mittel", "mean"},
    TWord{"curveWorst", "schlechteste", "worst"},
    TWord{"curveFalls", "beste fällt", "best falls"},
    TWord{"curveXSteps", "Schritt (zehn Bewertungen, wie eine Generation)",
          "Step (ten evaluations, as a generation)"},
    TWord{"curveCurrent", "gehaltene", "held"},
    TWord{"curveXStepsShort", "Schritt", "Step"},
    TWord{"curveYShort", "Summe (log.)", "Total (log.)"},

    // The same run again, and a seed typed in.
    TWord{"again", "Gleicher Lauf noch einmal", "Same run again"},
    TWord{"seedLabel", "Startzustand (Seed)", "Start state (seed)"},
    TWord{"seedStart", "Damit starten", "Start from it"},
    TWord{"seedHelp",
          "Der Startzustand des gezeigten Laufs; ein neuer startet eine neue Suche mit den "
          "Schiebern.",
          "The start state of the run shown; a new one starts a new search of the bars' "
          "setting."},
    // What a screen reader hears of the search.
    TWord{"announce", "{status}: Generation {generation}, {area} {total}",
          "{status}: generation {generation}, {area} {total}"},
    TWord{"seedNotStarted", "Nicht gestartet: {reason}.", "Not started: {reason}."},

    // Repetitions.
    TWord{"repetitionsTitle", "Wiederholungen", "Repetitions"},
    TWord{"repetitionsHelp",
          "Die Einstellung der Schieber K-mal, jeder Lauf aus seinem eigenen Startzustand (wie "
          "{command}): ein Lauf allein sagt wenig.",
          "The bars' setting K times, each run from its own start state (as {command} makes "
          "them): one run alone tells little."},
    TWord{"repeat", "Wiederholungen", "Repetitions"},
    TWord{"seed", "Seed", "Seed"},
    TWord{"repeatRun", "Wiederholungen starten", "Start repetitions"},
    TWord{"repeatCancel", "Abbrechen", "Cancel"},
    TWord{"repeatNotStarted", "Nicht gestartet: {reason}.", "Not started: {reason}."},
    TWord{"fieldExpected",
          "{field}: erwartet wird eine ganze Zahl von {min} bis {max}, nicht „{text}“",
          "{field}: expected an integer from {min} to {max}, got '{text}'"},
    TWord{"fieldExpectedNoZeros",
          "{field}: erwartet wird eine ganze Zahl von {min} bis {max} ohne führende Nullen, nicht "
          "„{text}“",
          "{field}: expected an integer from {min} to {max} without leading zeros, got '{text}'"},
    TWord{"repeatProgress", "{made} von {total} Läufen", "{made} of {total} runs"},
    TWord{"repeatLeft", ", noch etwa {seconds} s", ", about {seconds} s left"},
    TWord{"repeatCancelled", "Abgebrochen nach {made} von {total} Läufen.",
          "Cancelled after {made} of {total} runs."},
    TWord{"repeatDone", "{made} Läufe, Summe ≤ {target} in {finished}.",
          "{made} runs, total ≤ {target} in {finished}."},
    TWord{"resultAll", "Alle {made} Läufe", "All {made} runs"},
    TWord{"resultPartial", "Teilergebnis: {made} von {total} Läufen, abgebrochen",
          "Partial result: {made} of {total} runs, cancelled"},
    TWord{"resultSetting", "Einstellung", "Setting"},
    TWord{"resultSuccess", "Erfolgsrate (Summe ≤ {target})", "Success rate (total ≤ {target})"},
    TWord{"resultErt", "ERT (erwartete Generationen bis {target})",
          "ERT (expected generations to {target})"},
    TWord{"resultMedian", "Median der Generationen aller Läufe", "Median generations of all runs"},
    TWord{"settingValue", "{bars}; Seed {seed}", "{bars}; seed {seed}"},
    TWord{"percent", "{value} %", "{value} %"},
    TWord{"successValue", "{rate} ({finished} von {runs}; 95-%-Intervall {low} bis {high})",
          "{rate} ({finished} of {runs}; 95 % interval {low} to {high})"},
    TWord{"ertValue", "{ert} (95-%-Bootstrap-Intervall {low} bis {high})",
          "{ert} (95 % bootstrap interval {low} to {high})"},
    TWord{"medianValue", "{median} (Intervall mindestens 95 %: {low} bis {high})",
          "{median} (interval of at least 95 %: {low} to {high})"},
    TWord{"infinity", "∞", "∞"},
    TWord{"infinityNone", "∞ (kein Lauf fertig)", "∞ (no run finished)"},
    TWord{"infinitySome", "∞ (nicht alle Läufe fertig)", "∞ (not all runs finished)"},
    TWord{"export", "Für IOHanalyzer exportieren (ZIP)", "Export for IOHanalyzer (ZIP)"},
    TWord{"ecdfName", "Anteil der Läufe, die {target} bis zur Generation erreicht haben",
          "Share of the runs that reached {target} by the generation"},
    TWord{"ecdfX", "Generation (log.)", "Generation (log.)"},
    TWord{"ecdfY", "Anteil ≤ {target}", "Share ≤ {target}"},

    // Comparing two settings.
    TWord{"compareTitle", "Zwei Einstellungen vergleichen", "Comparing two settings"},
    TWord{"compareHelp",
          "A ist die Einstellung der Schieber, B dieselbe mit eigener Variationsweite und "
          "Mutationsrate. Beide laufen K-mal aus denselben Startzuständen (Wiederholungen und "
          "Seed wie oben), wie {compareCommand} sie macht. Der Mann-Whitney-Test fragt, ob die "
          "Generationen der einen Einstellung kleiner sind als die der anderen; ein nicht "
          "fertiger Lauf zählt als länger als jeder fertige.",
          "A is the bars' setting, B the same with a variation width and mutation rate of its "
          "own. Both run K times from the same start states (repetitions and seed as above), as "
          "{compareCommand} makes them. The Mann–Whitney test asks whether one setting's "
          "generations are smaller than the other's; an unfinished run counts as longer than "
          "any finished one."},
    TWord{"compareB", "Einstellung B:", "Setting B:"},
    TWord{"compareMethodA", "Verfahren von A", "Method of A"},
    TWord{"compareMethodB", "Verfahren von B", "Method of B"},
    TWord{"method", "Verfahren", "Method"},
    TWord{"method_ea", "die Suche des Fensters", "the window's search"},
    TWord{"method_random", "Zufallssuche", "random search"},
    TWord{"method_climb", "Bergsteigen (1+1)", "hill climbing (1+1)"},
    TWord{"method_anneal", "simuliertes Abkühlen", "simulated annealing"},
    TWord{"param_anneal_start", "Starttemperatur", "start temperature"},
    TWord{"param_anneal_end", "Endtemperatur (0: nie neu)", "end temperature (0: never anew)"},
    TWord{"param_anneal_halving", "Züge je Halbierung", "moves per halving"},
    TWord{"methodSetting", "{method}; {setting}", "{method}; {setting}"},
    TWord{"costGenerations", "Generationen", "generations"},
    TWord{"costEvaluations", "Bewertungen", "evaluations"},
    TWord{"resultErtCosts", "ERT (erwartete {costs} bis {target})",
          "ERT (expected {costs} to {target})"},
    TWord{"ecdfXEvaluations", "Bewertungen (log.)", "Evaluations (log.)"},
    TWord{"compareRun", "Vergleichen", "Compare"},
    TWord{"compareSame", "B ist dieselbe Einstellung wie A", "B is the same setting as A"},
    TWord{"compareAll", "A und B, je {made} Läufe", "A and B, {made} runs each"},
    TWord{"comparePartial", "Teilergebnis: {made} von {total} Läufen, abgebrochen",
          "Partial result: {made} of {total} runs, cancelled"},
    TWord{"compareTest",
          "Mann-Whitney-Test: p {p}. A12 = {a12} (95-%-Intervall {low} bis {high}): die "
          "Wahrscheinlichkeit, dass ein Lauf von A weniger {costs} braucht als einer von B.",
          "Mann–Whitney test: p {p}. A12 = {a12} (95 % interval {low} to {high}): the chance "
          "that a run of A needs fewer {costs} than one of B."},
    TWord{"compareRatio",
          "ERT von B durch ERT von A: {ratio} (95-%-Bootstrap-Intervall {low} bis {high}).",
          "ERT of B over ERT of A: {ratio} (95 % bootstrap interval {low} to {high})."},
    TWord{"compareBFewer", "B braucht weniger {costs} (p {p}).", "B needs fewer {costs} (p {p})."},
    TWord{"compareAFewer", "A braucht weniger {costs} (p {p}).", "A needs fewer {costs} (p {p})."},
    TWord{"compareApart", "Diese Läufe können A und B nicht unterscheiden (p {p}).",
          "These runs cannot tell A and B apart (p {p})."},
    TWord{"compareNone", "Noch kein Vergleich: A und B brauchen je einen Lauf.",
          "No comparison yet: A and B need a run each."},
    TWord{"pEquals", "= {value}", "= {value}"},
    TWord{"pBelow", "< {value}", "< {value}"},
    TWord{"compareEcdfName",
          "Anteil der Läufe von A (blau) und B (orange), die {target} nach so vielen {costs} "
          "erreicht haben",
          "Share of the runs of A (blue) and B (orange) that reached {target} within so many "
          "{costs}"},
    TWord{"version", "rechtecke {version}", "rechtecke {version}"},
};

}  // namespace

// Hands out the table itself, not a copy. The array is constant and lives as long as the program,
// so the span and the texts in it stay valid for as long as a caller keeps them. The texts come
// with their braces unfilled, and a caller that shows one has to fill it just as after Word.
std::span<const TWord> PageWords() {
  return kWords;
}

// Looks a key up from the top of the table, in time that grows with its length. The match is
// exact, with upper and lower case kept apart, so "statusReady" is found and "statusready" is not.
// The result is a view of constant text and needs no copy to outlive the call. Names in braces are
// still in it: "repeatProgress" gives "{made} of {total} runs" in English, which FillPlaces then
// completes.
std::string_view Word(std::string_view key, TLanguage language) {
  for (const TWord& word : kWords) {
    // The first row with the key wins, so keys have to be unique: a second row of the same key
    // would never be reached from here. Both columns of a row should use the same names in braces,
    // since a caller passes one list of values whatever the language; their order within the
    // sentence may differ, because they are found by name.
    if (word.Key == key) return language == TLanguage::kGerman ? word.German : word.English;
  }
  // An unknown key gives an empty view and no error, so a misspelt key shows up only as a missing
  // text. A caller that has to tell the two apart can test the result with empty().
  return {};
}

// Settles the language in two stages: an explicit lang wins when it is exactly "de" or "en", and
// anything else, the empty text included, leaves the choice to the browser's language tag. So "en"
// with a browser set to "de-AT" gives English, while "fr" with the same browser gives German.
// There is no failure: whatever is not recognised as German ends as English.
TLanguage PageLanguage(std::string_view lang, std::string_view browserLanguage) {
  // Compared whole and with case, so "DE" or "de-AT" in lang is not taken here and falls through
  // to the browser's tag. These two codes are the ones LanguageCode writes, and have to stay in
  // step with it.
  if (lang == "de") return TLanguage::kGerman;
  if (lang == "en") return TLanguage::kEnglish;
  // German is the tag "de" alone or "de" followed by a hyphen and a region, such as "de-CH". The
  // test of the third character keeps out longer codes that merely begin with the same letters:
  // "den" has an 'n' there and gives English. That character is read only once the first two have
  // matched and the size is not 2, so it exists; an empty tag already fails at the prefix, as
  // substr(0, 2) of it is empty.
  const bool german = browserLanguage.substr(0, 2) == "de" &&
                      (browserLanguage.size() == 2 || browserLanguage[2] == '-');
  // Every browser language other than German gets English, as does a browser that names none.
  return german ? TLanguage::kGerman : TLanguage::kEnglish;
}

// The reverse of the explicit part of PageLanguage: passing the code returned here as lang gives
// the same language back, whatever the browser's tag says. A further language would need its code
// in both functions and a column of its own in the table.
std::string_view LanguageCode(TLanguage language) {
  return language == TLanguage::kGerman ? "de" : "en";
}

// Replaces each name in braces by its value in one pass from left to right. Filled values go
// straight to out and are not searched again, so a value that itself contains braces appears as it
// is. With made = 3 and total = 30, "{made} of {total} runs" becomes "3 of 30 runs". A name may
// occur several times in the text and is filled each time; a value whose name does not occur is
// left unused.
std::string FillPlaces(std::string_view text,
                       std::initializer_list<std::pair<std::string_view, std::string>> places) {
  std::string out;
  // Each round handles one pair of braces and shortens text past it, so the loop ends. It leaves
  // early when no complete pair is left, and the remainder is then added after the loop. For an
  // empty text it does not run, and the result is empty.
  while (!text.empty()) {
    // Braces are single ASCII bytes, which in UTF-8 never occur inside a longer character. Cutting
    // the text at them therefore cannot split an umlaut or one of the signs such as the star or
    // the arrows.
    const auto open = text.find('{');
    // Without an opening brace close takes over npos from open, so the single test below covers
    // both a text without braces and one whose last brace is never closed. The search for the
    // closing brace starts at open, so a stray closing brace earlier in the text is ordinary text
    // and stays.
    const auto close = open == std::string_view::npos ? open : text.find('}', open);
    // An opening brace without its closing one is not an error: the loop ends with text untouched
    // from there, and the brace and all that follows are copied as they stand. "a {b" comes out as
    // "a {b".
    if (close == std::string_view::npos) break;
    out += text.substr(0, open);
    // The name is what lies strictly between the braces, with spaces and case kept: "{ made }"
    // would not match made. For "{made} of" open is 0 and close is 5, so the name is the 4
    // characters from 1. In "{a{b}" the name would be "a{b", since the first opening brace counts.
    const std::string_view name = text.substr(open + 1, close - open - 1);
    // Kept apart from the value because a value may be empty: an empty text given for a name
    // removes the braces, while a name that is not in the list keeps them.
    bool filled = false;
    for (const auto& [place, value] : places) {
      // The list is searched in the order the caller wrote it, so of two entries with the same
      // name the first is used. The lists are short, and a plain search does without building a
      // map for each call.
      if (place == name) {
        out += value;
        filled = true;
        break;
      }
    }
    // A name without a value stays in the text together with its braces. This makes a forgotten
    // value visible on the page, and it also lets a text be filled in two goes, the second call
    // supplying the names the first one left.
    if (!filled) out += text.substr(open, close - open + 1);
    // Moves past the closing brace. Only this function's own view gets shorter; the caller's text
    // and the constant table are not changed. In the example with made = 3 the first round leaves
    // " of {total} runs", where the next opening brace is at 4 and its closing one at 10.
    text.remove_prefix(close + 1);
  }
  // Adds what follows the last complete pair, " runs" in that example, or the whole text if it had
  // no pair at all. When the text ends with a closing brace this adds nothing.
  out += text;
  return out;
}

// Writes a whole number with a separator between groups of three digits, a point in German and a
// comma in English. 1234567 becomes "1.234.567" or "1,234,567", while 999 and 0 stay without one.
// The result is meant for reading: a text with separators in it does not parse back as a plain
// integer.
std::string GroupedNumber(std::int64_t value, TLanguage language) {
  // The digits are taken without the sign, so that the grouping below counts digits alone. With
  // the sign among them, -123 would have four characters and get a separator right after the
  // minus.
  const std::string digits = std::to_string(value < 0 ? -value : value);
  // The sign goes in front once, before any digit: -1234 gives "-1,234" in English.
  std::string out = value < 0 ? "-" : "";
  const char separator = language == TLanguage::kGerman ? '.' : ',';
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator stands before a digit when the digits from it to the end make up full groups of
    // three. For 1234567 that holds at i = 1, with 6 left, and at i = 4, with 3 left. Counting
    // from the end lets the first group be the short one. The test i > 0 is needed for lengths
    // that are themselves a multiple of three: 123456 has 6 left at i = 0 and would otherwise
    // begin with a separator.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace rechtecke
