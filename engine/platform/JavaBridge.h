#pragma once
// Stand-in for the phone's Java bridge: static methods registered by class, name and signature.
// On the phone the game looks a method of the app's Java activity up, calls it, and deletes the
// local reference to the class that the lookup handed out; the desktop host registers the few
// methods the game calls so that the same game code runs unchanged. A method that is not
// registered is not found, exactly as a failed lookup on the phone.

#include <functional>
#include <string>

namespace engine {

// The local reference to a Java class that a successful lookup hands out; whoever looked the
// method up deletes it with `JavaBridge::deleteLocalRef` when done.
class JavaClassRef {
public:
    bool isValid() const { return id != 0; }

private:
    friend class JavaBridge;
    unsigned id = 0;
};

// What a lookup found: the method to call and the class reference to delete afterwards.
struct FoundStaticMethod {
    std::function<void()> method;
    JavaClassRef classRef;
};

// The registry of static methods (one per process; all calls come from the main thread).
class JavaBridge {
public:
    using StaticMethod = std::function<void()>;

    // Registers (or replaces) the static method `methodName` with `signature` of `className`
    // ("org/jigsaw/game/GameActivity", "showAd", "()V").
    static void registerStaticMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, StaticMethod method);
    // Removes one method, or every method.
    static void unregisterStaticMethod(const std::string& className, const std::string& methodName,
                                       const std::string& signature);
    static void unregisterAll();

    // Looks a static method up by class, name and signature. On success fills `info` (with a
    // fresh class reference) and returns true; otherwise leaves `info` empty and returns false.
    [[nodiscard]] static bool findStaticMethod(FoundStaticMethod& info, const char* className,
                                               const char* methodName, const char* signature);
    // Calls a method found by `findStaticMethod` (one without arguments and result).
    static void callStaticMethod(const FoundStaticMethod& info);
    // Deletes the class reference of a lookup; deleting an empty or deleted one does nothing.
    static void deleteLocalRef(JavaClassRef& classRef);

    // How many class references were handed out and not yet deleted (leak checks in tests).
    static int getLiveLocalRefCount();
};

}  // namespace engine
