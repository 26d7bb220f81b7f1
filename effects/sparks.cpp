// Placeholder: replaced by the spark list.
#include "effects/sparks.h"
namespace effects {
void InitSparks(SparkList&, float, float, float, float, float) {}
void AddSpark(SparkList&, float, float, float, float, float, float, float, float, float, float) {}
void RemoveCurrentSpark(SparkList&) {}
void FreeSparks(SparkList&) {}
}
