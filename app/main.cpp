/*
 * Starts the program: it prepares Qt for the help window, creates the application object,
 * registers the groups of forms and hands control to runtavo, whose result becomes the exit code.
 * The registrations come before runtavo because nothing after that call can add a form.
 */
#include <QApplication>

#include <unistd.h>

#include "analyses/diversity/diversityforms.h"
#include "analyses/model/linfitforms.h"
#include "analyses/model/regressionforms.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "analyses/multivariate_tests/calibrationforms.h"
#include "analyses/multivariate_tests/clusteringforms.h"
#include "analyses/multivariate_tests/distanceforms.h"
#include "analyses/multivariate_tests/multivariatetestsforms.h"
#include "analyses/ordination/ordinationforms.h"
#include "analyses/spatial/spatialforms.h"
#include "analyses/stratigraphy/stratigraphyforms.h"
#include "analyses/timeseries/timeseriesforms.h"
#include "analyses/univariate/univariateforms.h"
#include "app/startup.h"
#include "plots/plotforms.h"
#include "script/scriptforms.h"

int main(int argc, char* argv[]) {
    // The help window's browser engine needs shared contexts, and runs without its sandbox as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Tests the effective user, so a program raised to root counts too. A value already set in the
    // environment is kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The shared context attribute above takes effect only if it is set before this object exists.
    QApplication application(argc, argv);
    registerlinfitforms();
    registerunivariateforms();
    registermultivariatetestsforms();
    registerclusteringforms();
    registercalibrationforms();
    registerdistanceforms();
    registertimeseriesforms();
    registermorphometricsforms();
    registerregressionforms();
    registerstratigraphyforms();
    registerordinationforms();
    registerplotforms();
    registerdiversityforms();
    registerspatialforms();
    registerscriptwindows();
    return runtavo(application);
}
