#pragma once
// Classes whose property declarations follow from the class alone: every object of such a class
// declares the same names, with the same kinds and choices, in the same order; only an editor
// hook may be bound to its object. A module says so for its classes when it registers them. The
// designer's property window then lets an object keep the declarations it already holds instead
// of declaring them again on every refresh.
namespace quarnel {

class TClassInfo;
class TjqObject;

void jqRegisterFixedProperties(const TClassInfo& info);
// True only for objects of exactly a registered class: a descendant may declare more, by state.
bool jqHasFixedProperties(const TjqObject& object);

}  // namespace quarnel
