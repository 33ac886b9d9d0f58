/*
 * Keeps a process-wide table of callables keyed by class, method name and signature, and a set of
 * ids for the class references given out. A lookup copies the callable into the caller's info and
 * issues a fresh id; the caller then runs it and hands the id back. Calls use that copy, so
 * removing a registration does not disturb a lookup already made.
 */
#include "engine/platform/JavaBridge.h"

#include <map>
#include <set>
#include <tuple>

#include "engine/base/Log.h"

namespace engine {
namespace {

using MethodKey = std::tuple<std::string, std::string, std::string>;

struct Registry {
    std::map<MethodKey, JavaBridge::StaticMethod> methods;
    std::set<unsigned> liveRefs;
    unsigned nextRef = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void JavaBridge::registerStaticMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature, StaticMethod method) {
    registry().methods[MethodKey(className, methodName, signature)] = std::move(method);
}

void JavaBridge::unregisterStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature) {
    registry().methods.erase(MethodKey(className, methodName, signature));
}

void JavaBridge::unregisterAll() {
    registry().methods.clear();
}

bool JavaBridge::findStaticMethod(FoundStaticMethod& info, const char* className,
                                  const char* methodName, const char* signature) {
    info = FoundStaticMethod();
    if (!className || !methodName || !signature)
        return false;
    Registry& all = registry();
    auto found = all.methods.find(MethodKey(className, methodName, signature));
    // A key registered with an empty function counts as not found.
    if (found == all.methods.end() || !found->second) {
        ENGINE_LOG_DEBUG("java", "no static method %s.%s%s", className, methodName, signature);
        return false;
    }
    info.method = found->second;
    info.classRef.id = all.nextRef++;
    // Id 0 marks an invalid reference, so when a 32-bit counter wraps after 4294967295 it is moved
    // on from 0 to 1.
    if (all.nextRef == 0)
        all.nextRef = 1;
    all.liveRefs.insert(info.classRef.id);
    return true;
}

void JavaBridge::callStaticMethod(const FoundStaticMethod& info) {
    // A copy: the method may register or remove methods while it runs.
    StaticMethod method = info.method;
    if (method)
        method();
}

void JavaBridge::deleteLocalRef(JavaClassRef& classRef) {
    if (classRef.id != 0)
        registry().liveRefs.erase(classRef.id);
    // Zeroing the caller's reference makes a second delete of it do nothing.
    classRef.id = 0;
}

int JavaBridge::getLiveLocalRefCount() {
    return static_cast<int>(registry().liveRefs.size());
}

}  // namespace engine
