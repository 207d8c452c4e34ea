// The goods-kind, goods and goods-finder windows known by class name while Arnolt.bpl is loaded.
#include "Goods.h"
#include "Mainkinds.h"
#include "QueryGoodsinfo.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmMainKinds), PR_CLASS(TFmGoods), PR_CLASS(TFmQueryGoodsInfo)};
}
