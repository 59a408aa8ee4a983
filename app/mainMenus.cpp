/*
 * Holds the whole menu bar as a tree of captions and target strings, then turns it into Qt
 * actions. The first character of a target decides its route: "!" runs an entry of commands, "@"
 * reaches a specially handled window, "T" names a registered form class and "#" stays disabled.
 * The same string drives both halves of the work: targetavailable decides whether an item is
 * enabled, and openmenutarget asks it again before acting. Item states are recomputed whenever a
 * menu is about to open, so commands and forms registered after the bar was built are still picked
 * up.
 */
#include "app/mainMenus.h"

namespace {
using E = Tmenuentry;
// Makes a branch: its target is empty, and addentries recognises it by its non-empty children
// alone. The vector is taken by value and moved on, which spares a second copy of the subtree.
E sub(const QString& caption, std::vector<E> children) { return E{caption, QString(), std::move(children)}; }
} // namespace

// The tree is built on the first call and lives until the program ends, so the returned reference
// stays valid. Captions double as lookup keys for menuaction, which takes the first match, so
// siblings need distinct captions. The same caption may recur in different menus, as "Correlation"
// does under Univariate and Timeseries. A target that matches no command or class raises no error;
// its item just stays grey.
const std::vector<Tmenuentry>& mainmenutree() {
    static const std::vector<Tmenuentry> tree = {
        sub("File",
            {
                {"New", "!new", {}},
                {"Open ...", "!open", {}},
                {"Save", "!save", {}},
                {"Save as ...", "!saveas", {}},
                {"Exit", "!exit", {}},
            }),
        sub("Edit",
            {
                {"Undo", "!undo", {}},
                {"Redo", "!redo", {}},
                {"Cut", "!cut", {}},
                {"Copy", "!copy", {}},
                {"Paste", "!paste", {}},
                {"Select all", "!selectall", {}},
                {"Insert more rows ...", "!insertrows", {}},
                {"Insert more columns ...", "!insertcols", {}},
                {"Remove", "!remove", {}},
                {"Remove uninformative rows/columns ...", "TremovenodataForm", {}},
                {"Row colors/symbols ...", "TrowcolsymForm", {}},
                {"Find ...", "!find", {}},
                {"Replace ...", "!replace", {}},
                {"Fill ...", "!fill", {}},
                {"Counter ...", "TcounterForm", {}},
                sub("Rearrange",
                    {
                        {"Transpose", "!transpose", {}},
                        {"Grouped columns to multivar ...", "!groupcolmulti", {}},
                        {"Grouped rows to multivar ...", "!grouprowmultivar", {}},
                        {"Observations to contingency table", "!nomtoconting", {}},
                        {"Stack grouped rows into columns", "!stackgroups", {}},
                        {"Value pairs to matrix", "!valuepairs", {}},
                        {"Sort ascending", "!sortasc", {}},
                        {"Sort descending", "!sortdesc", {}},
                    }),
            }),
        sub("Transform",
            {
                {"Log", "!logtrans", {}},
                {"Subtract mean", "!subtractmean", {}},
                {"Remove trend", "!removetrend", {}},
                {"Convert to ranks", "!rank", {}},
                {"Row percentage", "!rowperc", {}},
                {"Row normalize length", "!rownormalize", {}},
                {"Box-Cox", "TboxcoxForm", {}},
                {"Compositional data transforms", "TcompositionalForm", {}},
                {"Remove size from distances", "TremsizedistForm", {}},
                sub("Landmarks",
                    {
                        {"Procrustes (2D+3D)", "TprocrustesForm", {}},
                        {"Bookstein fitting (2D)", "!bookstein", {}},
                        {"Transform (2D)", "TlandtransForm", {}},
                    }),
                {"Regular interpolation", "TreginterpolForm", {}},
                {"Evaluate expression", "@expression", {}},
            }),
        sub("Plot",
            {
                {"Graph", "TgraphForm", {}},
                {"XY graph", "TgraphxyForm", {}},
                {"XY with error bars", "TgraphXYerrorForm", {}},
                {"Histogram", "ThistogramForm", {}},
                {"Barchart/Boxplot", "TboxplotForm", {}},
                {"Pie chart", "TpiechartForm", {}},
                {"Stacked chart", "TstackedchartForm", {}},
                {"Percentiles", "TpercentilesForm", {}},
                {"Normal probability plot", "TnormprobForm", {}},
                {"Ternary plot", "TternaryForm", {}},
                {"Bubble plot", "TbubbleplotForm", {}},
                {"Matrix plot", "TmatrixplotForm", {}},
                {"Mosaic plot", "TmosaicForm", {}},
                {"Radar chart", "TradarForm", {}},
                {"Polar plot", "TpolarplotForm", {}},
                {"Network plot", "TnetworkForm", {}},
                sub("3D plots",
                    {
                        {"Scatter/bubble/line", "Tplot3dForm", {}},
                        {"Surface plot", "TsurfaceForm", {}},
                        {"Parametric surface", "TparamsurfaceForm", {}},
                    }),
                {"Graphics basket", "@basket", {}},
            }),
        sub("Univariate",
            {
                {"Summary statistics", "TunisummaryForm", {}},
                {"One-sample tests (t, Wilcoxon, single-case)", "TonesampleForm", {}},
                sub("Two-sample tests",
                    {
                        {"Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)", "TtwosampleForm", {}},
                        {"Two-sample paired tests", "TtwosamplepairedForm", {}},
                        {"F and t tests from parameters", "TFandtForm", {}},
                    }),
                sub("ANOVA etc. (several samples)",
                    {
                        {"Several-sample tests (ANOVA, Kruskal-Wallis)", "TANOVAForm", {}},
                        {"Several-sample repeated measures tests", "TonewayrepmeasForm", {}},
                        {"Two-way ANOVA", "TtwowayANOVAForm", {}},
                        {"Two-way ANOVA without replication", "TtwowaynorepForm", {}},
                        {"Two-way repeated measures ANOVA", "TtwowayrepmeasForm", {}},
                        {"One-way ANCOVA", "TancovaForm", {}},
                    }),
                {"Correlation", "TcorrelationForm", {}},
                {"Intraclass correlation", "TintraclassForm", {}},
                {"Normality tests", "TnormalityForm", {}},
                {"Contingency table (chi^2 etc.)", "TcontingencyForm", {}},
                {"Mantel-Cochran-Haenszel test", "TmantelcochranForm", {}},
                {"Risk/odds", "TriskoddsForm", {}},
                {"Single proportion test", "TproportionForm", {}},
                {"Multiple proportion CIs", "TmultiplepropForm", {}},
                {"Ratios of counts CI", "TcountratioForm", {}},
                {"Survival analysis", "TsurvivalForm", {}},
                {"Combine errors", "TcombineErrorsForm", {}},
            }),
        sub("Multivariate",
            {
                sub("Ordination",
                    {
                        {"Principal components (PCA)", "TpcaForm", {}},
                        {"Principal coordinates (PCoA)", "TpcoForm", {}},
                        {"Non-metric MDS", "TnmdsForm", {}},
                        {"Correspondence (CA)", "TcorrespondForm", {}},
                        {"Detrended correspondence (DCA)", "TdetrendForm", {}},
                        {"Canonical correspondence (CCA)", "TccaForm", {}},
                        {"Seriation", "TseriationForm", {}},
                        {"Discriminant analysis (LDA)", "TdiscrimForm", {}},
                        {"Partial Least Squares (PLS)", "TplsForm", {}},
                        {"Factor analysis (CABFAC)", "TcabfacForm", {}},
                        {"Redundancy Analysis (RDA)", "TrdaForm", {}},
                    }),
                sub("Clustering",
                    {
                        {"Classical", "TclusterForm", {}},
                        {"Neighbour  joining", "TneighjoinForm", {}},
                        {"K-means", "TkmeansForm", {}},
                    }),
                sub("Tests",
                    {
                        {"Multivariate normality", "TmultinormForm", {}},
                        {"Box's M for equal var-covar", "TboxmForm", {}},
                        {"MANOVA", "TmanovaForm", {}},
                        {"One-way ANOSIM", "TanosimForm", {}},
                        {"One-way PERMANOVA", "TpermanovaForm", {}},
                        {"Two-way ANOSIM", "TtwowayanosimForm", {}},
                        {"Two-way ANOSIM without replication", "TtwowayanosimNorepForm", {}},
                        {"Two-way PERMANOVA", "TtwowaypermanovaForm", {}},
                        {"Mantel test", "TmantelForm", {}},
                        {"SIMPER", "TsimperForm", {}},
                        {"Paired Hotelling", "TpairhotelForm", {}},
                    }),
                sub("Calibration",
                    {
                        {"Modern Analog Technique", "TmatForm", {}},
                        {"WA-PLS", "TwaPLSForm", {}},
                        {"Reconstruction from CABFAC", "TcabreconForm", {}},
                    }),
                {"Similarity and distance indices", "TsimilarityForm", {}},
                {"Genetic sequence stats", "TgenestatForm", {}},
            }),
        sub("Model",
            {
                sub("Linear",
                    {
                        {"Bivariate", "TlinmodForm", {}},
                        {"Multivariate (1 independent, n dependent)", "TlinmultivarForm", {}},
                        {"Multiple (1 dependent, n independent)", "TlinmultipleForm", {}},
                        {"Multivariate multiple (m indep., n dep.)", "TlinmultimultiForm", {}},
                    }),
                {"Generalized Linear Model", "TglimForm", {}},
                {"Polynomial", "TpolynomialForm", {}},
                {"Nonlinear fit", "TnonlinearForm", {}},
                {"Sum-of-sinusoids", "TsinusoidalForm", {}},
                {"Smoothing spline", "TdeboorForm", {}},
                {"LOESS smoothing", "TloessForm", {}},
                {"Abundance distribution", "TabundanceForm", {}},
                {"Species packing (Gaussian)", "TspeciespackForm", {}},
                {"Mixture analysis", "TmixtureForm", {}},
                {"Logarithmic spiral", "TlogspiralForm", {}},
                {"Change-point", "TchangepointForm", {}},
            }),
        sub("Diversity",
            {
                {"Diversity indices", "TdiversityForm", {}},
                {"Quadrat richness", "TquadratForm", {}},
                {"Beta diversity", "TbetadivForm", {}},
                {"Taxonomic distinctness", "TdistinctForm", {}},
                {"Individual rarefaction", "TrarefactForm", {}},
                {"Sample rarefaction (Mao's tau)", "TsamprarefactForm", {}},
                {"SHE analysis", "TsheForm", {}},
                {"Diversity permutation test", "TdivcompareForm", {}},
                {"Diversity t test", "TdivttestForm", {}},
                {"Diversity profiles", "TdivfamilyForm", {}},
            }),
        sub("Timeseries",
            {
                sub("Spectral analysis",
                    {
                        {"Simple periodogram", "TspectralForm", {}},
                        {"REDFIT", "TredfitForm", {}},
                        {"Multitaper", "TmultitaperForm", {}},
                        {"Walsh transform", "TwalshForm", {}},
                        {"Short-time Fourier", "TstftForm", {}},
                        {"Wavelet transform", "TwaveletForm", {}},
                        {"Wavelets for unequal spacing", "TwaveletUnequalForm", {}},
                        {"Point events spectrum", "TpointspectrumForm", {}},
                    }),
                sub("Correlation",
                    {
                        {"Autocorrelation", "TautocorrForm", {}},
                        {"Autoassociation", "TautoassocForm", {}},
                        {"Cross correlation", "TcrosscorrForm", {}},
                        {"Mantel correlogram", "TmantelcorrForm", {}},
                    }),
                {"Runs test", "TrunsForm", {}},
                {"Mann-Kendall trend test", "TmannkendallForm", {}},
                {"Point events", "TpointeventsForm", {}},
                {"Markov chain", "TmarkovForm", {}},
                {"ARMA", "TarmaForm", {}},
                {"Simple smoothers", "TsmoothForm", {}},
                {"FIR filter", "TfilterForm", {}},
                {"Insolation", "TinsolationForm", {}},
                {"Date/time conversion", "TtimetransForm", {}},
            }),
        sub("Geometry",
            {
                sub("Directional analysis",
                    {
                        {"Circular, one sample", "TcirconeForm", {}},
                        {"Circular, two samples", "TcirctwoForm", {}},
                        {"Circular correlation", "TcirccorrForm", {}},
                        {"Spherical, one sample", "TsphericalForm", {}},
                    }),
                sub("Point pattern analysis (2D)",
                    {
                        {"Nearest neighbours", "TneighbourForm", {}},
                        {"Ripley's K", "TripleyForm", {}},
                        {"Correlation length analysis", "TcorrlengthForm", {}},
                        {"Kernel density", "Tkerneldens2dForm", {}},
                        {"Point alignments", "TpointalignForm", {}},
                        {"Quadrat counts", "TquadratcountForm", {}},
                        {"Minimal Spanning Tree", "TmstForm", {}},
                    }),
                sub("Points with z values (2D+z)",
                    {
                        {"Spatial autocorrelation", "TspatautocorrForm", {}},
                        {"Gridding", "TgriddingForm", {}},
                    }),
                sub("Landmarks (2D)",
                    {
                        {"PCA (relative warps)", "TlandpcaForm", {}},
                        {"Thin-plate splines", "TlandTPSForm", {}},
                        {"Linear regression, 1 indep.", "TlandlinregForm", {}},
                        {"Common Allometric Component", "Tland2dCACForm", {}},
                        {"Edit landmark lines/polygons", "@landlink2", {}},
                    }),
                sub("Landmarks (3D)",
                    {
                        {"PCA (relative warps)", "Tlandpca3dForm", {}},
                        {"Linear regression, 1 indep.", "Tlandlinreg3dForm", {}},
                        {"Common Allometric Component", "Tlandmark3dCACForm", {}},
                        {"Edit landmark lines/polygons", "@landlink3", {}},
                    }),
                sub("Elliptic Fourier (2D outlines)",
                    {
                        {"EFA coefficients", "TefacoeffForm", {}},
                        {"EFA PCA", "TefapcaForm", {}},
                        {"EFA linear regression, 1 indep.", "#", {}},
                        {"EFA Common Allom. Component", "TefacacForm", {}},
                    }),
                sub("Hangle Fourier (2D outlines)",
                    {
                        {"Hangle coefficients", "ThangleForm", {}},
                    }),
                {"Map coordinate transformation", "TcoordtransForm", {}},
                {"Open Street Maps", "@osmaps", {}},
            }),
        sub("Stratigraphy",
            {
                {"Unitary Associations", "TunitaryForm", {}},
                {"Ranking-Scaling", "TrankingForm", {}},
                {"Constrained optimization", "TconopForm", {}},
                {"Range confidence interval", "TrangeconfForm", {}},
                {"Distrib. free range conf. interval", "TrangefreeForm", {}},
                {"Stratigraphic chart", "@stratchart", {}},
            }),
        sub("Script",
            {
                {"Open scripting", "@script", {}},
            }),
        sub("Help",
            {
                {"Open Help", "@help", {}},
                {"About Tavo", "@about", {}},
            }),
    };
    return tree;
}

// ---- the menu bar of the main window ---------------------------------------------------------

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

#include "app/formregistry.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/osmapsUnit.h"
#include "app/startupwindows.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/printing.h"

namespace {

// Name of the dynamic property that ties an action to its target. addentries writes it and
// updateactions reads it back, so both must go through this constant.
const char* targetproperty = "tavotarget";

// Command-key shortcuts of the main window.
QKeySequence shortcutfor(const QString& target) {
    // Keyed by the full target, prefix included, so a shortcut follows its command even if the
    // caption or the place in the tree changes.
    static const std::map<QString, QKeySequence> keys = {
        {"!copy", QKeySequence(Qt::CTRL | Qt::Key_C)}, {"!paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"!cut", QKeySequence(Qt::CTRL | Qt::Key_X)},  {"!save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"!exit", QKeySequence(Qt::CTRL | Qt::Key_Q)}, {"!undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"!open", QKeySequence(Qt::CTRL | Qt::Key_O)}, {"!selectall", QKeySequence(Qt::CTRL | Qt::Key_A)}};
    const auto it = keys.find(target);
    // An empty sequence means no shortcut, so the caller can pass the result to setShortcut
    // without testing it.
    return it == keys.end() ? QKeySequence() : it->second;
}

// Fills a menu depth first, calling itself for each branch: for "Edit" it adds "Undo" and its
// neighbours directly, then descends into "Rearrange" for "Transpose" and the rest. The order in
// the tree is the order on screen.
void addentries(TmainForm* form, QMenu* menu, const std::vector<Tmenuentry>& entries) {
    for (const Tmenuentry& e : entries) {
        // Children take precedence: an entry that has them becomes a submenu and its own target is
        // never looked at.
        if (!e.children.empty()) {
            QMenu* submenu = menu->addMenu(e.caption);
            // Submenus refresh the states too, not just the top menus, so an item is up to date
            // however its menu was reached.
            QObject::connect(submenu, &QMenu::aboutToShow, form, &TmainForm::updatemenus);
            addentries(form, submenu, e.children);
            continue;
        }
        QAction* action = menu->addAction(e.caption);
        // The target is kept in two places: here for updateactions, which sees just the QAction,
        // and in the lambda below for the click.
        action->setProperty(targetproperty, e.target);
        // Qt does not trigger a disabled action through its shortcut, so the enabled state governs
        // the keyboard as well as the mouse.
        action->setShortcut(shortcutfor(e.target));
        const QString target = e.target;
        // The lambda owns its copy of the target, so it does not depend on the entry it was read
        // from. Passing form as the context object makes Qt drop the connection when the form is
        // destroyed.
        QObject::connect(action, &QAction::triggered, form, [form, target] { form->openmenutarget(target); });
    }
}

// The menu bar's titles keep their texts; this style draws the mnemonic letter of each underlined
// and lets Alt alone highlight the first title.
class Tmnemonicstyle : public QProxyStyle {
public:
    // Filled by buildmenus and read at each paint of a title. A caption missing here is drawn
    // without an underline, and two top menus with equal captions would share one entry.
    std::map<QString, qsizetype> letters; // caption -> index of its mnemonic letter
    // Changes only a copy of the style option while painting. The actions keep their plain
    // captions, which menuaction compares against; an "&" stored in the text itself would make
    // those comparisons fail.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The cast gives null for a null option or one of another type, so everything that is not
        // a menu bar title goes to the base style unchanged.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item || element != CE_MenuBarItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem marked(*item);
        const auto it = letters.find(item->text);
        // Qt underlines the character after an "&", so the mark goes in front of the chosen
        // letter: "Model" with index 1 is drawn from "M&odel".
        if (it != letters.end())
            marked.text.insert(it->second, u'&');
        // the title that the keyboard reached (the bar has the focus) shows as one that is open
        if ((item->state & State_Selected) && widget && widget->hasFocus())
            marked.state |= State_Sunken;
        QProxyStyle::drawControl(element, &marked, painter, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // Both hints are forced on whatever the platform style says: the first makes underlines
        // show, the second lets the Alt key move into the bar. Other hints pass through to the
        // base style.
        if (hint == SH_UnderlineShortcut || hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Tells whether a window can really be opened. A null pointer counts as not built, a
// TstartupWindow counts only once it is no longer a placeholder, and a widget of another class
// counts as soon as it exists.
bool isbuilt(const QWidget* w) {
    const auto* window = qobject_cast<const TstartupWindow*>(w);
    return w && (!window || !window->placeholder());
}

// Enables each item whose target is available and each menu with an enabled item (a menu would
// otherwise open onto nothing but grey items); true when any of the actions is enabled.
bool updateactions(const QList<QAction*>& actions, const std::function<bool(const QString&)>& available) {
    // Starting from false means that a menu without actions reports nothing enabled and is itself
    // disabled.
    bool any = false;
    for (QAction* a : actions) {
        // An action that carries a menu takes its state from the recursive result, so the states
        // travel upwards: one available item in "3D plots" enables that submenu and then "Plot".
        // An ordinary action is judged by its stored target.
        const bool enabled = a->menu() ? updateactions(a->menu()->actions(), available)
                                       : available(a->property(targetproperty).toString());
        a->setEnabled(enabled);
        // The recursive call has already run by this point and must stay outside this expression.
        // Written as "any || updateactions(...)" it would be skipped after the first enabled item,
        // leaving the later menus with stale states.
        any = any || enabled;
    }
    return any;
}

} // namespace

// Adds each top menu with its entries and gives it a mnemonic in the same pass, so letters are
// handed out from left to right and an earlier title has first choice. The style is installed
// after the loop and the states are computed last, when the whole bar exists.
void TmainForm::buildmenus() {
    auto* style = new Tmnemonicstyle;
    // QWidget::setStyle does not take ownership, so the menu bar is made the parent and deletes
    // the style along with itself.
    style->setParent(menuBar());
    // Upper-case letters already claimed by titles further left.
    QList<QChar> used;
    for (const Tmenuentry& top : mainmenutree()) {
        QMenu* menu = menuBar()->addMenu(top.caption);
        connect(menu, &QMenu::aboutToShow, this, &TmainForm::updatemenus);
        addentries(this, menu, top.children);
        // Alt and a letter of the title opens its menu: the first letter, or the first later one
        // that no title before uses
        for (qsizetype i = 0; i < top.caption.size(); ++i) {
            // Upper case serves two ends: letters compare without regard to case, and the code of
            // a letter from A to Z equals its Qt::Key value, which the cast below relies on.
            const QChar letter = top.caption[i].toUpper();
            if (!letter.isLetter() || used.contains(letter))
                continue;
            used.append(letter);
            style->letters[top.caption] = i;
            QAction* title = menu->menuAction();
            // The captions contain no "&", so Qt creates no mnemonics of its own and each needs an
            // explicit shortcut. The window is its parent and deletes it.
            connect(new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(letter.unicode())), this),
                    &QShortcut::activated, this, [this, title] {
                        // the menu opens at its first item (a submenu there stays closed), as a
                        // mnemonic of the bar opens it
                        menuBar()->setActiveAction(title);
                        // sendEvent delivers the key before it returns, so an event on the stack
                        // is enough; postEvent would need one from the heap. It has to follow
                        // setActiveAction, as the menu must be open to react to the key.
                        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                        QCoreApplication::sendEvent(title->menu(), &down);
                    });
            // One letter per title: without this the loop would go on and claim the remaining
            // letters as well.
            break;
        }
    }
    menuBar()->setStyle(style);
    // F10 opens the menu bar at its first title
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        // first() must not be called on an empty list.
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().first());
    });
    // Gives the items their first states, which also settles which shortcuts work before any menu
    // has been opened. Targets that become available later are enabled by the next call.
    updatemenus();
}

// The single test behind both the grey state of an item and the guard in openmenutarget. The
// branches here and there must match: a new "@" target needs one in each, and without one here it
// falls through to false and stays disabled.
bool TmainForm::targetavailable(const QString& target) const {
    // mid(1) drops the prefix, so "!copy" asks for the command "copy".
    if (target.startsWith(u'!'))
        return commands.count(target.mid(1)) > 0;
    // This window and the next four exist as objects rather than being found by class name, so
    // isbuilt checks the pointer and whether it still stands for a placeholder.
    if (target == QLatin1String("@basket"))
        return isbuilt(basketForm);
    if (target == QLatin1String("@expression"))
        return isbuilt(expressionForm);
    if (target == QLatin1String("@stratchart"))
        return isbuilt(stratchartForm);
    if (target == QLatin1String("@osmaps"))
        return isbuilt(OSmapsForm);
    if (target == QLatin1String("@script"))
        return isbuilt(scriptformwidget());
    // Both targets open the same form class and differ just in the number of dimensions passed on
    // opening, so one lookup answers for both.
    if (target == QLatin1String("@landlink2") || target == QLatin1String("@landlink3"))
        return findformclass(QStringLiteral("Tlandlink3dForm")) != nullptr;
    // Help needs no registered form, so nothing has to be looked up.
    if (target == QLatin1String("@help"))
        return true;
    if (target == QLatin1String("@about"))
        return findformclass(QStringLiteral("TaboutForm")) != nullptr;
    // Here the T belongs to the class name and is kept: "TpcaForm" is looked up whole. Registering
    // a class is therefore enough to enable its item.
    if (target.startsWith(u'T'))
        return findformclass(target) != nullptr;
    return false; // "#": always disabled
}

// Walks the whole bar and not just the menu about to open, because the state of each title depends
// on the items beneath it. The lambda is used only during this call.
void TmainForm::updatemenus() {
    updateactions(menuBar()->actions(), [this](const QString& t) { return targetavailable(t); });
}

// Finds an action by its captions from the bar downwards, for example "Plot", "3D plots", "Surface
// plot". A path may end at a menu, in which case the menu's own action is returned. An empty path
// or an unmatched caption gives null, so callers must check.
QAction* TmainForm::menuaction(const QStringList& path) const {
    QList<QAction*> actions = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        // Cleared at each level so that a caption not found there cannot be answered with the
        // parent's action.
        found = nullptr;
        for (QAction* a : actions)
            if (a->text() == caption) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        // An item without a menu leaves an empty list, so a path that goes on below it fails at
        // the next caption.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// Runs whatever a target stands for, and does nothing when it is unavailable. The check at the top
// is what the branches below lean on: they dereference window pointers and lookup results without
// testing them again.
void TmainForm::openmenutarget(const QString& target) {
    if (!targetavailable(target))
        return;
    if (target.startsWith(u'!')) {
        // The name is known to be in commands by now, so the subscript finds an existing entry.
        commands[target.mid(1)]();
    } else if (target == QLatin1String("@basket")) {
        basketForm->show();
        // show() has no effect on a window that is already visible, so raise() is needed to bring
        // it to the front.
        basketForm->raise();
    } else if (target == QLatin1String("@expression")) {
        // The method is looked up by name at run time, so it must be a slot or marked Q_INVOKABLE.
        // Renaming it in the form would still compile here, but the call would no longer reach it.
        QMetaObject::invokeMethod(expressionForm, "execute");
    } else if (target == QLatin1String("@stratchart")) {
        QMetaObject::invokeMethod(stratchartForm, "execute");
    } else if (target == QLatin1String("@osmaps")) {
        QMetaObject::invokeMethod(OSmapsForm, "execute");
    } else if (target == QLatin1String("@script")) {
        QMetaObject::invokeMethod(scriptformwidget(), "execute");
    } else if (target == QLatin1String("@landlink2") || target == QLatin1String("@landlink3")) {
        QWidget* w = showform(*findformclass(QStringLiteral("Tlandlink3dForm")), this);
        // The last character selects the dimension: "@landlink2" passes 2 and "@landlink3" passes
        // 3. Qt matches the argument type as well as the name, so the form must offer execute with
        // an int.
        QMetaObject::invokeMethod(w, "execute", Q_ARG(int, target.endsWith(u'2') ? 2 : 3));
    } else if (target == QLatin1String("@help")) {
        showhelp(this, QStringLiteral("tavo4manual.pdf"));
    } else if (target == QLatin1String("@about")) {
        const Tformclass* fc = findformclass(QStringLiteral("TaboutForm"));
        // showform runs first, and the widget it returns is what the class's execute function
        // receives.
        fc->execute(showform(*fc, this));
    } else if (const Tformclass* fc = findformclass(target)) {
        // One route serves every remaining form class, so a new window needs a tree entry and a
        // registration but no branch here.
        fc->execute(showform(*fc, this));
    }
}

void TmainForm::printform(QWidget* layout) { printwidget(layout); }
